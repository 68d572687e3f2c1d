// What each kdx command does: arguments read, the front end called, what happened printed.
#include "tools/kdx/commands.h"

#include "tools/kdx/arguments.h"
#include "tools/kdx/serve.h"
#include "tools/kdx/viewer.h"

#include "frontend/chartfile.h"
#include "frontend/controls.h"
#include "frontend/fields.h"
#include "frontend/files.h"
#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/sample.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kdxcli {

using namespace kdxfront;

namespace {

// Args::All returns a reference, so a name that was not given needs an empty list that outlives
// the call.
const std::vector<std::string> kNone;

// A line for the user: on standard output, or on standard error when standard output carries
// the content itself; nothing with --quiet.
void Say(const Args& args, bool toStandardError, const char* format, ...) {
  if (args.quiet) return;
  va_list list;
  va_start(list, format);
  std::vfprintf(toStandardError ? stderr : stdout, format, list);
  va_end(list);
}

// The fallback is returned as it stands, without the lo..hi check, so a caller may pass one
// outside the range to mark an option that was not given. The cast to int is exact as long as lo
// and hi fit an int themselves.
int Number(const Args& args, const std::string& name, long lo, long hi, int fallback) {
  return args.Has(name) ? static_cast<int>(ParseNumberArgument(args.Get(name), name, lo, hi)) : fallback;
}

// Options that were not given keep the value a fresh OutputOptions has. Print and Locate depend on
// this when they test width, height, dpi and paper to see whether a size was asked for.
OutputOptions OutputOptionsOf(const Args& args) {
  OutputOptions options;
  for (const OptionSpec& spec : OutputOptionSpecs())
    if (args.Has(spec.name)) SetOutputOption(options, spec.name, args.Get(spec.name));
  return options;
}

// Copies the import options that were given into an ImportOptions and leaves the rest at their
// defaults. A value that SetImportOption rejects comes out as a UsageError, so the caller sees one
// kind of error for a badly typed command.
ImportOptions ImportOptionsOf(const Args& args) {
  ImportOptions options;
  for (const ImportOptionInfo& info : ImportOptionTable()) {
    if (!args.Has(info.name)) continue;
    try {
      SetImportOption(options, info.name, args.Get(info.name));
    } catch (const ImportOptionError& e) {
      throw UsageError("--" + std::string(e.what()));
    }
  }
  return options;
}

// A chart or data file with the command's import options; what the import did is said on
// standard error, so it never mixes with a picture on standard output.
std::unique_ptr<Chart> Load(const Args& args, const std::string& path) {
  ImportReport report;
  std::unique_ptr<Chart> chart;
  try {
    // ImportOptionsOf has already turned its own errors into UsageError, so the handler below is
    // for options that LoadInput rejects once it has the input to apply them to.
    chart = LoadInput(path, ImportOptionsOf(args), &report);
  } catch (const ImportOptionError& e) {
    throw UsageError("--" + std::string(e.what()));
  }
  // The report starts out fresh and is printed when it counts bars after loading; with a count of
  // zero nothing is said.
  if (report.bars)
    for (const std::string& line : report.Lines()) Say(args, true, "%s: %s\n", path == "-" ? "standard input" : path.c_str(), line.c_str());
  return chart;
}

// The format --format names, or the output's extension says, or PNG for standard output and folders.
Format FormatFor(const Args& args, const std::string& out) {
  if (args.Has("format")) {
    // --format is looked at first and wins over the extension, so an output named chart.dat can
    // still be written as PNG with --format png.
    const FormatInfo* f = FormatNamed(args.Get("format"));
    if (!f) throw UsageError("unknown format '" + args.Get("format") + "' for --format; use " + FormatList());
    return f->format;
  }
  // RenderIntoFolder passes an empty name because a folder has no extension to go by. Without
  // --format, that and "-" both end at PNG here.
  if (out.empty() || out == "-") return Format::Png;
  const FormatInfo* f = FormatOf(out);
  if (!f) {
    // A dot starts an extension only if it comes after the last slash. In "v1.2/chart" the dot is
    // at 2 and the slash at 4, so the message names no extension; in "a/chart.xyz" it names
    // '.xyz'.
    size_t dot = out.find_last_of('.'), slash = out.find_last_of('/');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    throw UsageError(out + ": unknown output format" + (hasExtension ? " '" + out.substr(dot) + "'" : "") + "; use " +
                     FormatList() + " (by extension, or --format)");
  }
  return f->format;
}

// Paints the sample chart in a real window, tries one hit test on the recorded faces and saves the
// screen. The pixels have to be copied while the window is still up, so DestroyWindow follows
// GetScreenPixels, and the slower file writing comes last.
int Demo(const Args& args) {
  const std::string out = args.Get("OUT", "kdx-demo.png");
  auto chart = SampleChart();
  KDXHDR& h = chart->hdr();
  HWND window = CreateWindow("KDXDEMO", "KDX sample chart", WS_OVERLAPPEDWINDOW, 60, 20, 500, 450, 0, 0, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  int16_t status = PaintChartInWindow(*chart, window);
  // The window is destroyed before ChartRefused is called, so a refused chart leaves none on the
  // screen.
  if (status != 0) {
    DestroyWindow(window);
    ChartRefused("the sample chart", status);
  }
  const bool toError = out == "-";  // standard output may be the picture itself
  Say(args, toError, "Drew the sample chart: %d bars, %d faces recorded for hit testing.\n", h.barCount, h.positionCount);
  // A click in the middle of the third bar's last face, taken relative to the chart's corner.
  const KDXPOS* entries = win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(h.positionCount));
  // Going backwards finds the last face recorded with id 2, the third bar counting from 0. With no
  // faces recorded i starts at -1 and the loop does not run.
  for (int16_t i = static_cast<int16_t>(h.positionCount - 1); i >= 0; --i) {
    if (entries[i].id != 2) continue;
    int32_t x = 0, y = 0;
    // The geometry is four corners as x, y pairs, and their mean is the point clicked. Corners
    // (0,0), (10,0), (10,20), (0,20) sum to 20 and 40 and give (5, 10). The sums are 32-bit
    // because four coordinates can add up past 16 bits.
    for (int k = 0; k < 4; ++k) x += entries[i].geometry[2 * k], y += entries[i].geometry[2 * k + 1];
    int16_t cx = static_cast<int16_t>(x / 4), cy = static_cast<int16_t>(y / 4);
    Say(args, toError, "A click at (%d, %d) of the chart finds bar index %d.\n", cx, cy, LOCATEKDX(chart->header(), cx, cy));
    break;
  }
  win16::Pixels screen = win16::GetScreenPixels();
  DestroyWindow(window);
  // The callback has to write to the name it is handed, not to out, because WriteOutputFile
  // decides where the bytes go.
  WriteOutputFile(out, [&](const std::string& name, std::string* error) { return win16::WritePng(screen, name, error); });
  Say(args, toError, "Wrote the screen to %s.\n", out.c_str());
  return kOk;
}

int Defaults(const Args&) {
  // A host keeps its records in global memory and hands KDX far pointers to them.
  FARPTR header = NewHostBlock(sizeof(KDXHDR));
  FARPTR bar = NewHostBlock(sizeof(KDXBAR));
  FARPTR legend = NewHostBlock(sizeof(KDXLEGEND));
  // The initialisers are the one thing that fills the records before they are described, so a
  // changed default in the library shows up in this listing without a change here.
  INITKDXHDR(header);
  INITKDX(bar);
  INITKDXLEGEND(legend);
  std::printf("KDXHDR (%zu bytes)\n%s\n", sizeof(KDXHDR),
              DescribeRecord(win16::ResolveFar<KDXHDR>(header), HeaderFields(), 2).c_str());
  std::printf("KDXBAR (%zu bytes)\n%s\n", sizeof(KDXBAR), DescribeRecord(win16::ResolveFar<KDXBAR>(bar), BarFields(), 2).c_str());
  std::printf("KDXLEGEND (%zu bytes)\n%s", sizeof(KDXLEGEND),
              DescribeRecord(win16::ResolveFar<KDXLEGEND>(legend), LegendFields(), 2).c_str());
  // The descriptions are read straight out of these blocks through ResolveFar, so they are freed
  // after the last record is printed.
  FreeHostBlock(legend);
  FreeHostBlock(bar);
  FreeHostBlock(header);
  return kOk;
}

int New(const Args& args) {
  const std::string out = args.Get("CHART");
  // New passes --force as the overwrite setting, where Import, Render, Print and Edit pass true.
  // Replacing an existing file therefore has to be asked for here, while those commands do it
  // without asking.
  SaveChartFile(Chart(0, 0), out, {args.Flag("force"), {}}, args.Flag("all"));
  // With "-" the chart itself is on standard output, so the message is left out instead of being
  // mixed into it. Import and Edit do the same.
  if (out != "-") Say(args, false, "Wrote %s.\n", out.c_str());
  return kOk;
}

int Import(const Args& args) {
  const std::string in = args.Get("DATA"), out = args.Get("output");
  // Loading comes before saving, so data that cannot be read or options that are rejected throw
  // before the output is touched.
  auto chart = Load(args, in);
  SaveChartFile(*chart, out, {true, {in}});
  if (out != "-") Say(args, false, "Wrote %s: %d bar%s.\n", out.c_str(), chart->hdr().barCount, chart->hdr().barCount == 1 ? "" : "s");
  return kOk;
}

// Many inputs into a folder: each failure reported, the rest drawn.
int RenderIntoFolder(const Args& args, const std::vector<std::string>& inputs, const OutputOptions& options) {
  const std::string dir = args.Get("output-dir");
  const Format format = FormatFor(args, "");
  const int jobs = Number(args, "jobs", 1, 256, 1);
  // The progress line uses terminal control codes, so it is shown only when standard error is a
  // terminal; a log file gets the plain result lines.
  const bool terminal = isatty(STDERR_FILENO) && !args.quiet;
  size_t failed = 0;
  auto progress = [&](const BatchResult& r, size_t done, size_t total) {
    // Goes back to the start of the line and clears it, which removes the earlier [done/total]
    // text before the result is printed in its place.
    if (terminal) std::fprintf(stderr, "\r\033[K");
    // rfind with position 0 tests for a prefix. A message that already starts with the input's
    // name is printed as it is, so "a.csv: no rows" does not become "a.csv: a.csv: no rows".
    // Failures are printed even with --quiet, and both failure branches count into failed.
    if (r.ok) Say(args, false, "%s: %s\n", r.output.c_str(), r.message.c_str());
    else if (r.message.rfind(r.input + ":", 0) == 0) std::fprintf(stderr, "kdx: %s\n", r.message.c_str()), ++failed;
    else std::fprintf(stderr, "kdx: %s: %s\n", r.input.c_str(), r.message.c_str()), ++failed;
    // The results and the progress text go to two different streams, so standard output is flushed
    // first to keep them in order when both are the same terminal.
    std::fflush(stdout);
    // After the last input no progress text is written, so the shell prompt does not land behind a
    // half-finished line.
    if (terminal && done < total) std::fprintf(stderr, "[%zu/%zu] %s", done, total, r.input.c_str());
    std::fflush(stderr);
  };
  // The import options are read before RenderBatch is entered, so a wrong one throws UsageError
  // before anything is drawn. The progress callback changes failed by reference, which makes the
  // count valid once the call has returned.
  auto results = RenderBatch(inputs, dir, format, options, jobs, progress, ImportOptionsOf(args));
  // One failed input is enough for kFailed, although the pictures of the other inputs have been
  // written.
  if (!failed) return kOk;
  std::fprintf(stderr, "kdx: %zu of %zu charts failed\n", failed, results.size());
  return kFailed;
}

int Render(const Args& args) {
  // A copy and not a reference, because the older three-word form below removes a word from it.
  std::vector<std::string> files = args.All("FILES");
  OutputOptions options = OutputOptionsOf(args);
  // The folder form takes the whole list as inputs, so it branches off before the words are
  // counted or the last one is read as an output.
  if (args.Has("output-dir")) return RenderIntoFolder(args, files, options);
  if (args.Has("jobs")) throw UsageError("-j is for many inputs drawn into a folder with -o DIR");
  // The older form with the width as a third word: render CHART OUT WIDTH.
  if (files.size() == 3 && !args.Has("width")) {
    // In "render a.json a.png 300" the 300 becomes the width and is dropped, which leaves the two
    // words the next check wants. If --width is given as well, the three words stay and are
    // refused.
    SetOutputOption(options, "width", files[2]);
    files.pop_back();
  }
  if (files.size() != 2) throw UsageError("render: give INPUT OUT, or several inputs with -o DIR");
  const std::string& in = files[0];
  const std::string& out = files[1];
  // The format is settled before the chart is loaded, so an unknown extension is reported without
  // reading the input.
  const Format format = FormatFor(args, out);
  auto chart = Load(args, in);
  std::string line = RenderToFile(*chart, format, options, out, {true, {in}});
  Say(args, out == "-", "%s: %s\n", out == "-" ? "standard output" : out.c_str(), line.c_str());
  return kOk;
}

// Bars and legend entries numbered from 0, as kdx locate and the chart file's arrays number them.
void PrintRecords(const Chart& chart) {
  // The header's own counts bound the loops, so a chart with no bars or legend entries prints its
  // header alone.
  const KDXHDR& h = chart.hdr();
  std::printf("KDXHDR\n%s", DescribeRecord(&h, HeaderFields(), 2).c_str());
  for (int16_t i = 0; i < h.barCount; ++i)
    std::printf("KDXBAR bars[%d]\n%s", i, DescribeRecord(&chart.bar(i), BarFields(), 2).c_str());
  for (int16_t i = 0; i < h.legendCount; ++i)
    std::printf("KDXLEGEND legends[%d]\n%s", i, DescribeRecord(&chart.legend(i), LegendFields(), 2).c_str());
}

// Works in two ways. Without --output it loads, prints and frees one chart after another, so
// charts before a bad input are already printed. With --output it loads them all before
// PrintToFile is called, so one input that fails to load means no PDF is started.
int Print(const Args& args) {
  const std::vector<std::string>& inputs = args.All("CHARTS");
  OutputOptions options = OutputOptionsOf(args);
  if (!args.Has("output")) {
    if (options.width || options.height || options.dpi || !options.paper.empty())
      throw UsageError("--width, --height and --paper size the pages of -o OUT.pdf; without -o the records are printed");
    for (size_t i = 0; i < inputs.size(); ++i) {
      auto chart = Load(args, inputs[i]);
      // Names are printed when there is more than one input. The blank line depends on i, so it
      // separates charts and does not come before the first.
      if (inputs.size() > 1) std::printf("%s# %s\n", i ? "\n" : "", inputs[i].c_str());
      PrintRecords(*chart);
    }
    return kOk;
  }
  const std::string out = args.Get("output");
  // The order of the tests matters: "-" has no extension to check, and the null that FormatOf
  // gives for an unknown extension is ruled out before its format is read.
  if (out != "-" && (!FormatOf(out) || FormatOf(out)->format != Format::Pdf))
    throw UsageError(out + ": charts are printed into a PDF file (.pdf), a page each");
  // This vector owns the charts, and the one below holds plain pointers to them, so it has to
  // outlive PrintToFile. When it grows, the unique_ptrs move but the charts stay where they are,
  // so pointers taken earlier remain valid.
  std::vector<std::unique_ptr<Chart>> loaded;
  std::vector<const Chart*> charts;
  for (const std::string& input : inputs) {
    loaded.push_back(Load(args, input));
    charts.push_back(loaded.back().get());
  }
  std::string line = PrintToFile(charts, inputs, options, out, {true, inputs});
  Say(args, out == "-", "%s: %s\n", out == "-" ? "standard output" : out.c_str(), line.c_str());
  return kOk;
}

// CHART X Y, or X Y with --hit-map: the map answers alone, nothing is drawn.
int Locate(const Args& args) {
  const std::vector<std::string>& words = args.All("ARGS");
  OutputOptions options = OutputOptionsOf(args);
  const bool fromMap = !options.hitMap.empty();
  // The hit map replaces the chart argument, so two words are wanted with it and three without.
  if (words.size() != (fromMap ? 2u : 3u))
    throw UsageError(fromMap ? "locate --hit-map FILE.json: give X Y, and no chart" : "locate: give CHART X Y");
  // Counting from the end serves both forms: in "c.json 40 25" x is word 1, in "40 25" it is word
  // 0. The bounds are those of int16_t, so the cast loses nothing and a number too large is
  // refused instead of wrapping round.
  auto x = static_cast<int16_t>(ParseNumberArgument(words[words.size() - 2], "x", -32768, 32767));
  auto y = static_cast<int16_t>(ParseNumberArgument(words[words.size() - 1], "y", -32768, 32767));
  if (fromMap) {
    OutputOptions others = options;
    others.hitMap.clear();
    if (others.width || others.height || others.dpi || !others.paper.empty())
      throw UsageError("locate --hit-map answers from the map alone: the picture's size is the map's");
    // Import options are refused here and not silently ignored, so the user does not take the
    // answer for one that depended on them.
    for (const ImportOptionInfo& info : ImportOptionTable())
      if (args.Has(info.name))
        throw UsageError(std::string("locate --hit-map reads no data: --") + info.name + " has nothing to apply to");
    std::printf("%d\n", LocateInHitMapFile(options.hitMap, x, y));
    return kOk;
  }
  auto chart = Load(args, words[0]);
  // The output options are passed along because the point is in pixels of the picture they
  // describe; another width would move the bars. A result of -1 still ends with kOk, so a script
  // has to read the printed number and not the exit status.
  std::printf("%d\n", LocateBar(*chart, options, x, y));
  return kOk;
}

// The editor on a chart file, its dialogs answered by a script; the file changes only on OK.
int Edit(const Args& args) {
  // Answered before the arguments are checked, because --controls needs neither a chart nor a
  // script. For the same reason the command table does not mark CHART as required, and the check
  // below does it instead.
  if (args.Flag("controls")) {
    std::fputs(DescribeControls().c_str(), stdout);
    return kOk;
  }
  const std::string path = args.Get("CHART"), scriptPath = args.Get("script");
  if (path.empty() || scriptPath.empty()) throw UsageError("edit: give CHART --script STEPS, or --controls");
  // Without --out the target is the chart's own path, so the file is edited in place.
  const std::string target = args.Get("out", path);
  // Checked before anything is read or run. It also catches a data file given as CHART without
  // --out, which would otherwise be replaced by a chart file.
  if (target != "-" && IsDataFile(target))
    throw Error(ErrorKind::Output, target + " is a data file; give --out CHART.json to keep the edited chart");
  const std::string text = ReadInputFile(scriptPath, "script");
  win16::ScriptDriver script;
  std::string error, resolved;
  // Labels and field names are turned into control ids first, because Parse is given the resolved
  // text. The || stops at the first step that fails, so error holds that step's message.
  if (!ResolveControlNames(text, &resolved, &error) || !script.Parse(resolved, &error))
    throw Error(ErrorKind::Input, scriptPath + ": " + error);
  // LoadInput is called directly and not through Load, since edit takes no import options.
  auto chart = LoadInput(path);
  int16_t result;
  try {
    // The scope makes the script the source of input while EDITKDX runs its modal dialogs. It ends
    // with the try block, also when a ScriptError leaves the editor halfway, so the driver is not
    // in use after that. A script that fails gets no further than the throw below, and the chart
    // in memory is dropped unsaved.
    win16::InputDriverScope scope(script);
    result = EDITKDX(chart->header());
  } catch (const win16::ScriptError& e) {
    throw Error(ErrorKind::Input, scriptPath + ": " + e.what() + "; nothing written");
  }
  const char* meaning = result == KDX_EDIT_KEPT ? "OK" : result == KDX_EDIT_CANCELLED ? "cancelled"
                        : result == KDX_EDIT_NO_MEMORY                         ? "out of memory"
                                                                               : "no dialog";
  Say(args, target == "-", "EDITKDX returned %d (%s)\n", result, meaning);
  // Cancelling is a normal end and gives kOk; running out of memory or getting no dialog gives
  // kFailed. In none of these cases is the file written.
  if (result != KDX_EDIT_KEPT) return result == KDX_EDIT_CANCELLED ? kOk : kFailed;
  SaveChartFile(*chart, target, {true, {scriptPath}});
  if (target != "-") Say(args, false, "Wrote %s.\n", target.c_str());
  return kOk;
}

int ViewCommand(const Args& args) {
  // The variable is read strictly, like an argument: text that is not a number in range throws
  // ArgumentError. When it is not set, 0 is passed on.
  const char* frames = std::getenv("KDX_VIEW_FRAMES");
  // --scale wins over the positional SCALE. With neither the text is empty and the factor is 1.
  std::string scale = args.Get("scale", args.Get("SCALE"));
  int factor = scale.empty() ? 1 : static_cast<int>(ParseNumberArgument(scale, "scale", 1, 8));
  return View(args.Get("CHART"), factor, frames ? static_cast<int>(ParseNumberArgument(frames, "KDX_VIEW_FRAMES", 0, 1000000)) : 0,
              ImportOptionsOf(args));
}

int Completion(const Args& args) {
  const std::string shell = args.Get("SHELL");
  if (shell != "bash" && shell != "zsh" && shell != "fish")
    throw UsageError("completion: give bash, zsh or fish, not '" + shell + "'");
  // Written with fputs because the script is text and not a format; a percent sign in it would be
  // misread by printf.
  std::fputs(CompletionScript(shell).c_str(), stdout);
  return kOk;
}

// Fills the service options from the command line. The fallbacks are mostly the values a fresh
// ServiceOptions holds, so those defaults are set in that type, and the numbers quoted in the
// command table's help have to be kept in step with it.
int ServeCommand(const Args& args) {
  kdxservice::ServiceOptions o;
  o.listen = args.Get("listen", o.listen);
  // The fallback 0 lies outside 1..256, so it cannot be typed and marks that no number of workers
  // was given.
  o.workers = Number(args, "workers", 1, 256, 0);
  o.queue = Number(args, "queue", 0, 100000, o.queue);
  o.connections = Number(args, "connections", 1, 100000, o.connections);
  // Number works in int, so the upper bound of 1 << 30 also keeps the size within that type before
  // it is widened to size_t.
  o.maxBody = static_cast<size_t>(Number(args, "max-body", 1, 1 << 30, static_cast<int>(o.maxBody)));
  o.requestTimeoutMs = Number(args, "request-timeout", 10, 3600000, o.requestTimeoutMs);
  o.timeLimitMs = Number(args, "time-limit", 10, 3600000, o.timeLimitMs);
  o.tokenFile = args.Get("token-file");
  o.tlsCert = args.Get("tls-cert");
  o.tlsKey = args.Get("tls-key");
  o.behindProxy = args.Flag("behind-proxy");
  // --quiet reaches the service as a switch for its access log, since Say is not used here.
  o.accessLog = !args.quiet;
  return kdxcli::Serve(o);
}

// Help text for the serve row of the command table. It states status codes and limits that are
// decided in the service, so a change there needs one here.
const char* kServeDetails =
    "POST /render?format=png|wmf|pdf|svg|html with the output options as query parameters (width, height, dpi, paper), "
    "for data also the import options, and a chart file (Content-Type: application/json) or data (text/csv) as the body answers the bytes kdx render "
    "writes with the same options; POST /locate?x=X&y=Y answers {\"bar\": N}, as kdx locate. GET /healthz and "
    "GET /metrics (Prometheus text). Errors are JSON {\"error\": \"...\", \"status\": N}: 400 for a request or chart "
    "that cannot be drawn (with the library's \"code\"), 401 without the token, 408 for a request that does not "
    "arrive in time, 413 over the body limit, 415 for another Content-Type, 503 when the queue is full or a chart "
    "passes the time limit. Each worker process draws one chart at a time and keeps its fonts; one that dies or "
    "passes the time limit is ended and replaced. Any address but loopback needs --token-file, a file only its "
    "owner may read, and TLS: --tls-cert and --tls-key, or --behind-proxy where a proxy in front terminates it "
    "(the token then crosses the hop from the proxy in the clear). A TLS handshake is held to --request-timeout "
    "as a request is. SIGTERM finishes the requests in flight and refuses new ones.";

// Help is answered by the parser, which knows the program's help text; this is never reached.
int Help(const Args&) { return kOk; }

// Help text for the render row. The units and the centring it describes are carried out by the
// front end, so the two have to be changed together.
const char* kRenderDetails =
    "The output's extension picks the format (.png, .wmf, .pdf, .svg, .html), --format does for standard output, "
    "folders and other names. An HTML page holds the chart as SVG with every bar an element that names its values: "
    "pointing shows them, a click selects the bar and shows its index, Tab and the arrow keys move between bars. "
    "--width and --height count pixels for PNG and HTML, where the picture is exactly that size "
    "with the chart centred on its background, and millimetres for WMF, PDF and SVG, where the chart is laid out at "
    "that size with its texts at their point sizes. A PDF or SVG page is the chart's own size, or with --paper a sheet "
    "with the chart centred on it. With -o DIR every input is drawn into DIR under its own name, failures are "
    "reported and the rest drawn; two inputs that would write one file are refused before anything is drawn.";

}  // namespace

// A name that is present with an empty list counts as not given. Get relies on this when it calls
// back() without a check of its own.
bool Args::Has(const std::string& name) const {
  auto it = values.find(name);
  return it != values.end() && !it->second.empty();
}

// The last value wins: after --width 100 --width 200 the answer is 200. at() cannot throw here
// because Has has just found the name.
std::string Args::Get(const std::string& name, const std::string& fallback) const {
  return Has(name) ? values.at(name).back() : fallback;
}

// Returns the values in the order they are stored, which Render and Locate rely on to tell input,
// output and coordinates apart. The reference points into this Args or at kNone, so it must not be
// kept beyond the Args.
const std::vector<std::string>& Args::All(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? kNone : it->second;
}

// Flags are stored as counts, and a stored count of zero is the same as a flag that was not given.
bool Args::Flag(const std::string& name) const {
  auto it = flags.find(name);
  return it != flags.end() && it->second > 0;
}

// One row per command: name, usage, summary, details, options, option groups and the function that
// runs it. Positional words and options share one list, told apart by the leading dash, and a null
// value name marks a flag. The functions above ask Args for the long name without its dashes, so
// "-o,--output-dir" is read as "output-dir"; a name changed in a row must be changed in its
// function too. The table is built on the first call and shared from then on.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"render", "INPUT OUT | INPUT... -o DIR [-j N]", "draw a chart file or a data file to PNG, WMF, PDF, SVG or HTML",
       kRenderDetails,
       {{"FILES", "FILE", "chart or data files (- for standard input), then the output (- for standard output) unless -o is given",
         kRequired | kMany},
        {"-o,--output-dir", "DIR", "draw every input into this folder, keeping going past failures"},
        {"-j,--jobs", "N", "worker processes for many inputs, 1..256 (default 1)"}},
       kFormatOption | kOutputOptions | kImportOptions, Render},
      {"import", "DATA -o CHART", "make a chart file from data (CSV or TSV with a header row)",
       "Columns are found by their header (date, time, day, category, name for the bar axis; low, high, open, close; "
       "min and max, or NAME_min and NAME_max), or named with --x, --low, --high, --open, --close. Dates make a time "
       "axis, oldest first; more than 200 rows become at most 200 bars, a calendar period or a group of rows each. "
       "What was done and the columns not used are said on standard error. The chart is checked by the library "
       "before it is written.",
       {{"DATA", "FILE", "the data file, or - for standard input", kRequired},
        {"-o,--output", "CHART", "the chart file to write, or - for standard output", kRequired}},
       kImportOptions, Import},
      {"print", "CHART... [-o OUT.pdf]", "print the records of charts, or with -o print the charts into one PDF, a page each",
       "Without -o the records each chart or data file describes are printed as KDX sees them. With -o the charts go "
       "into one PDF, a page each, on A4 unless --paper names another paper; a chart that does not fit is refused and "
       "nothing is written.",
       {{"CHARTS", "FILE", "chart or data files, or - for standard input", kRequired | kMany},
        {"-o,--output", "OUT.pdf", "the PDF to print into, or - for standard output"}},
       kOutputOptions | kImportOptions, Print},
      {"locate", "CHART X Y | --hit-map FILE.json X Y",
       "print the index (from 0) of the bar under a point of the drawn chart, or -1",
       "The point is in pixels of the picture kdx render draws as PNG (or HTML) with the same options. With --hit-map "
       "the answer comes from the hit map kdx render --hit-map wrote beside a picture, in that picture's pixels or "
       "units, without drawing; it is the answer the chart gives at the picture's size.",
       {{"ARGS", "CHART X Y",
         "the chart or data file, then the point's x and y from the picture's top-left corner; with --hit-map the "
         "point alone",
         kRequired | kMany}},
       kOutputOptions | kImportOptions, Locate},
      {"edit", "CHART --script STEPS [--out CHART2] | --controls",
       "run the editor's dialogs on a chart, driven by a script of steps; on OK write the chart back",
       "One step a line, as a user would act: text \"Width\" \"160\", click ok, answer yes, color 255 0 0, "
       "cancel-color, and the checks expect-caption, expect-text, expect-checked, expect-enabled, expect-focus. A "
       "control is named by its label in quotes, the field it edits (widthMM, bar.depth) or its id. A step that does "
       "not fit the dialog on screen stops the run, naming the step and what is on screen.",
       {{"CHART", "FILE", "the chart file"},
        {"--script", "STEPS", "the steps, one a line (- for standard input)"},
        {"--out", "CHART2", "write the edited chart here instead"},
        {"--controls", nullptr, "list each dialog's controls: id, id name, field, kind and label"}},
       0, Edit},
      {"view", "CHART [SCALE]", "show the chart in a window: click a bar to name it, E to edit, S to save, Q to quit",
       "Needs a display and the viewer module; without a display it says so and exits with 1.",
       {{"CHART", "FILE", "the chart or data file", kRequired},
        {"SCALE", "N", "window pixels per screen pixel, 1..8 (as --scale)"},
        {"--scale", "N", "window pixels per screen pixel, 1..8"}},
       kImportOptions, ViewCommand},
      {"new", "CHART [--all] [--force]", "write a chart file with the library's defaults: the fields a person sets", "",
       {{"CHART", "FILE", "the chart file to write, or - for standard output", kRequired},
        {"--all", nullptr, "write every field, the host's plumbing too"},
        {"--force", nullptr, "replace an existing file"}},
       0, New},
      {"defaults", "", "print a chart header, a bar and a legend entry as the library's initialisers set them", "", {}, 0,
       Defaults},
      {"demo", "[OUT.png]",
       "draw the sample chart in a window on the screen, as a host paints it, and write the screen to a PNG", "",
       {{"OUT", "FILE", "the picture to write (default kdx-demo.png)"}}, 0, Demo},
      {"serve", "[--listen 127.0.0.1:8080] [--workers N]", "draw charts for HTTP clients: POST a chart, get its picture",
       kServeDetails,
       {{"--listen", "HOST:PORT", "the address to listen on, an address literal (default 127.0.0.1:8080; port 0: any free one)"},
        {"--workers", "N", "worker processes, 1..256 (default: one per processor)"},
        {"--queue", "N", "requests that may wait for a worker before 503, 0..100000 (default 256)"},
        {"--connections", "N", "connections served at once before 503, 1..100000 (default 1024)"},
        {"--max-body", "BYTES", "the largest body accepted before 413 (default 8388608)"},
        {"--request-timeout", "MS", "for a request to arrive and its answer to leave, before 408 (default 10000)"},
        {"--time-limit", "MS", "for a worker to draw one chart before it is ended and 503 answered (default 10000)"},
        {"--token-file", "FILE", "a bearer token every request but /healthz must carry; the file readable by its owner only"},
        {"--tls-cert", "FILE", "serve HTTPS with this certificate, PEM, its intermediates after it; with --tls-key"},
        {"--tls-key", "FILE", "the certificate's private key, PEM, unencrypted; the file readable by its owner only"},
        {"--behind-proxy", nullptr, "a proxy in front terminates TLS: serve plain HTTP off loopback, trusting that hop"}},
       0, ServeCommand},
      {"completion", "bash|zsh|fish", "print the shell completion script for bash, zsh or fish",
       "For bash: source <(kdx completion bash).", {{"SHELL", "SHELL", "bash, zsh or fish", kRequired}}, 0, Completion},
      {"help", "[COMMAND]", "show this help, or a command's: kdx help render", "",
       {{"COMMAND", "COMMAND", "the command to explain"}, {"--man", nullptr, "print the manual page (roff)"}}, 0, Help},
  };
  return commands;
}

// Joins a command's own options with the shared ones its groups ask for, so the table need not
// repeat them. Import has kImportOptions alone, for example, and gets the import options and
// --quiet but no --format.
std::vector<Option> OptionsOf(const Command& command) {
  std::vector<Option> options = command.options;
  if (command.groups & kFormatOption)
    options.push_back({"--format", "NAME", "png, wmf, pdf, svg or html (default: by the output's extension, else png)"});
  if (command.groups & kImportOptions) {
    // The names are handed to Option through c_str(), so the joined strings must outlive the
    // returned list. Being static and completely built before the first pointer is taken, they do
    // not move or go away.
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (const ImportOptionInfo& info : ImportOptionTable()) n.push_back(std::string("--") + info.name);
      return n;
    }();
    // The names were made from the same table in the same order, so index i means the same option
    // in both.
    for (size_t i = 0; i < names.size(); ++i)
      options.push_back({names[i].c_str(), ImportOptionTable()[i].valueName, ImportOptionTable()[i].help});
  }
  if (command.groups & kOutputOptions) {
    // Kept static for the same reason as the import names above.
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (const OptionSpec& spec : OutputOptionSpecs()) n.push_back(std::string("--") + spec.name);
      return n;
    }();
    for (size_t i = 0; i < names.size(); ++i)
      options.push_back({names[i].c_str(), OutputOptionSpecs()[i].valueName, OutputOptionSpecs()[i].help});
  }
  // Added outside the groups, so even a command with no options of its own, such as defaults,
  // accepts --quiet.
  options.push_back({"-q,--quiet", nullptr, "print errors only"});
  return options;
}

}  // namespace kdxcli
