// The kdx command: a host of the KDX library.
#include "tools/kdx/arguments.h"
#include "frontend/chartfile.h"
#include "frontend/controls.h"
#include "frontend/fields.h"
#include "frontend/files.h"
#include "frontend/host.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/sample.h"
#include "frontend/pages.h"
#include "tools/kdx/viewer.h"

#include "kdx/kdx.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#ifndef KDX_VERSION
#define KDX_VERSION "unknown"
#endif

namespace {

// Exit codes, as the help's footer states them.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

const char* kFooter =
    "Exit status: 0 done, 1 a chart, data or output file could not be read, drawn or written,\n"
    "2 the command line was wrong. '-' stands for standard input or output.";

int Defaults() {
  // A host keeps its records in global memory and hands KDX far pointers to them.
  FARPTR header = kdxfront::NewHostBlock(sizeof(KDXHDR));
  FARPTR bar = kdxfront::NewHostBlock(sizeof(KDXBAR));
  FARPTR legend = kdxfront::NewHostBlock(sizeof(KDXLEGEND));
  INITKDXHDR(header);
  INITKDX(bar);
  INITKDXLEGEND(legend);
  std::printf("KDXHDR (%zu bytes)\n%s\n", sizeof(KDXHDR),
              kdxfront::DescribeRecord(win16::ResolveFar<KDXHDR>(header), kdxfront::HeaderFields(), 2).c_str());
  std::printf("KDXBAR (%zu bytes)\n%s\n", sizeof(KDXBAR),
              kdxfront::DescribeRecord(win16::ResolveFar<KDXBAR>(bar), kdxfront::BarFields(), 2).c_str());
  std::printf("KDXLEGEND (%zu bytes)\n%s", sizeof(KDXLEGEND),
              kdxfront::DescribeRecord(win16::ResolveFar<KDXLEGEND>(legend), kdxfront::LegendFields(), 2).c_str());
  kdxfront::FreeHostBlock(legend);
  kdxfront::FreeHostBlock(bar);
  kdxfront::FreeHostBlock(header);
  return kOk;
}

// Bars and legend entries numbered from 0, as kdx locate and the chart file's arrays number them.
void PrintChart(const kdxfront::Chart& chart) {
  const KDXHDR& h = chart.hdr();
  std::printf("KDXHDR\n%s", kdxfront::DescribeRecord(&h, kdxfront::HeaderFields(), 2).c_str());
  for (int16_t i = 0; i < h.barCount; ++i)
    std::printf("KDXBAR bars[%d]\n%s", i, kdxfront::DescribeRecord(&chart.bar(i), kdxfront::BarFields(), 2).c_str());
  for (int16_t i = 0; i < h.legendCount; ++i)
    std::printf("KDXLEGEND legends[%d]\n%s", i,
                kdxfront::DescribeRecord(&chart.legend(i), kdxfront::LegendFields(), 2).c_str());
}

void WriteChart(const kdxfront::Chart& chart, const std::string& out, bool all, const kdxfront::OutputRules& rules) {
  kdxfront::SaveChartFile(chart, out, rules, all);
}

// A host window painting the sample chart: its window DC, the chart's corner in the client area,
// the chart drawn off-screen and copied in one piece; then a click on a bar is located.
int Demo(const std::string& out) {
  auto chart = kdxfront::SampleChart();
  KDXHDR& h = chart->hdr();
  HWND window = CreateWindow("KDXDEMO", "KDX sample chart", WS_OVERLAPPEDWINDOW, 60, 20, 500, 450, 0, 0, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  int16_t status = kdxfront::PaintChartInWindow(*chart, window);
  if (status != 0) {
    DestroyWindow(window);
    std::fprintf(stderr, "kdx: SHOWKDX returned %d\n", status);
    return kFailed;
  }
  FILE* info = out == "-" ? stderr : stdout;  // standard output may be the picture itself
  std::fprintf(info, "Drew the sample chart: %d bars, %d faces recorded for hit testing.\n", h.barCount, h.positionCount);
  // A click in the middle of the third bar's last face, taken relative to the chart's corner.
  const KDXPOS* entries = win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(h.positionCount));
  for (int16_t i = static_cast<int16_t>(h.positionCount - 1); i >= 0; --i) {
    if (entries[i].id != 2) continue;
    int32_t x = 0, y = 0;
    for (int k = 0; k < 4; ++k) x += entries[i].geometry[2 * k], y += entries[i].geometry[2 * k + 1];
    int16_t cx = static_cast<int16_t>(x / 4), cy = static_cast<int16_t>(y / 4);
    std::fprintf(info, "A click at (%d, %d) of the chart finds bar index %d.\n", cx, cy, LOCATEKDX(chart->header(), cx, cy));
    break;
  }
  win16::Pixels screen = win16::GetScreenPixels();
  DestroyWindow(window);
  kdxfront::WriteOutputFile(
      out, [&](const std::string& name, std::string* error) { return win16::WritePng(screen, name, error); });
  std::fprintf(info, "Wrote the screen to %s.\n", out.c_str());
  return kOk;
}

// The editor on a chart file, its dialogs answered by a script; the file changes only on OK.
int Edit(const std::string& path, const std::string& scriptPath, const std::string& out) {
  const std::string text = kdxfront::ReadInputFile(scriptPath, "script");
  win16::ScriptDriver script;
  std::string error, resolved;
  if (!kdxfront::ResolveControlNames(text, &resolved, &error) || !script.Parse(resolved, &error)) {
    std::fprintf(stderr, "kdx: %s: %s\n", scriptPath.c_str(), error.c_str());
    return kFailed;
  }
  auto chart = kdxfront::LoadInput(path);
  int16_t result;
  try {
    win16::InputDriverScope scope(script);
    result = EDITKDX(chart->header());
  } catch (const win16::ScriptError& e) {
    std::fprintf(stderr, "kdx: %s: %s; nothing written\n", scriptPath.c_str(), e.what());
    return kFailed;
  }
  const char* meaning = result == 1 ? "OK" : result == 0 ? "cancelled" : result == 8 ? "out of memory" : "no dialog";
  const std::string target = out.empty() ? path : out;
  std::fprintf(target == "-" ? stderr : stdout, "EDITKDX returned %d (%s)\n", result, meaning);
  if (result != 1) return result == 0 ? kOk : kFailed;
  if (target == "-" || !kdxfront::IsDataFile(target)) {
    WriteChart(*chart, target, false, {true, {scriptPath}});
  } else {
    std::fprintf(stderr, "kdx: %s is a data file; give --out CHART.json to keep the edited chart\n", target.c_str());
    return kFailed;
  }
  if (target != "-") std::printf("Wrote %s.\n", target.c_str());
  return kOk;
}

// One output file, or a folder for many inputs; formats by extension.
struct RenderOptions {
  std::vector<std::string> args;
  std::string dir, format, width, height, dpi, jobs = "1";
  kdxfront::RenderSize size;
};

// A number of the command line, or 0 when the option was not given.
int Number(const std::string& text, const char* what, long lo, long hi) {
  return text.empty() ? 0 : static_cast<int>(kdxcli::ParseNumberArgument(text, what, lo, hi));
}

int Render(RenderOptions o) {
  std::vector<std::string> inputs = o.args;
  o.size.width = Number(o.width, "width", 16, 8000);
  o.size.height = Number(o.height, "height", 16, 8000);
  o.size.dpi = Number(o.dpi, "dpi", 10, 2400);
  const int jobs = Number(o.jobs, "jobs", 1, 256);
  std::string out;
  if (o.dir.empty()) {
    // The positional width of earlier versions: render CHART OUT WIDTH.
    if (inputs.size() == 3 && o.width.empty()) {
      o.size.width = Number(inputs[2], "width", 16, 8000);
      inputs.pop_back();
    }
    if (inputs.size() != 2) {
      std::fprintf(stderr, "kdx render: give CHART OUT, or several charts with -o DIR\n");
      return kUsage;
    }
    out = inputs.back();
    inputs.pop_back();
  }
  const kdxfront::FormatInfo* format = nullptr;
  if (!o.format.empty()) {
    format = kdxfront::FormatNamed(o.format);
    if (!format) {
      std::fprintf(stderr, "kdx render: unknown format '%s'; use one of %s\n", o.format.c_str(), kdxfront::FormatList().c_str());
      return kUsage;
    }
  } else if (!out.empty() && out != "-") {
    format = kdxfront::FormatOf(out);
    if (!format) {
      size_t dot = out.find_last_of('.');
      std::fprintf(stderr, "kdx render: %s: unknown output format%s; use %s\n", out.c_str(),
                   dot == std::string::npos ? "" : (" '" + out.substr(dot) + "'").c_str(), kdxfront::FormatList().c_str());
      return kUsage;
    }
  } else {
    format = kdxfront::FormatNamed("png");
  }
  if (!format->available) {
    std::fprintf(stderr, "kdx render: %s output is not available yet; use %s\n", format->extension,
                 kdxfront::FormatList().c_str());
    return kUsage;
  }
  if (o.size.dpi && (o.size.width || o.size.height)) {
    std::fprintf(stderr, "kdx render: give --dpi, or --width and --height, not both\n");
    return kUsage;
  }
  if ((format->format == kdxfront::Format::Pdf || format->format == kdxfront::Format::Svg) &&
      (o.size.width || o.size.height || o.size.dpi)) {
    std::fprintf(stderr, "kdx render: a PDF or SVG page is sized in millimetres: kdx render CHART OUT.pdf --width MM\n");
    return kUsage;
  }
  if (format->format == kdxfront::Format::Wmf && (o.size.height || o.size.dpi)) {
    std::fprintf(stderr, "kdx render: a metafile takes only --width, the width of its PNG playback\n");
    return kUsage;
  }
  if (o.dir.empty()) {
    try {
      auto chart = kdxfront::LoadInput(inputs[0]);
      std::string line = kdxfront::RenderChart(*chart, out, *format, o.size, {true, {inputs[0]}});
      std::fprintf(out == "-" ? stderr : stdout, "%s: %s\n", out == "-" ? "standard output" : out.c_str(), line.c_str());
      return kOk;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kdx: %s\n", e.what());
      return kFailed;
    }
  }
  // Many inputs: each failure reported, the rest drawn.
  const bool terminal = isatty(STDERR_FILENO);
  size_t failed = 0;
  auto progress = [&](const kdxfront::BatchResult& r, size_t done, size_t total) {
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (r.ok) std::printf("%s: %s\n", r.output.c_str(), r.message.c_str());
    else if (r.message.rfind(r.input + ":", 0) == 0) std::fprintf(stderr, "kdx: %s\n", r.message.c_str()), ++failed;
    else std::fprintf(stderr, "kdx: %s: %s\n", r.input.c_str(), r.message.c_str()), ++failed;
    std::fflush(stdout);
    if (terminal && done < total) std::fprintf(stderr, "[%zu/%zu] %s", done, total, r.input.c_str());
    std::fflush(stderr);
  };
  auto results = kdxfront::RenderBatch(inputs, o.dir, *format, o.size, jobs, progress);
  if (failed) {
    std::fprintf(stderr, "kdx: %zu of %zu charts failed\n", failed, results.size());
    return kFailed;
  }
  return kOk;
}

int Locate(const std::string& path, int16_t x, int16_t y) {
  auto chart = kdxfront::LoadInput(path);
  kdxfront::RenderChart(*chart, "", *kdxfront::FormatNamed("png"), {});
  std::printf("%d\n", LOCATEKDX(chart->header(), x, y));
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  win16::SetTaskName("KDXTOOL");
  // PDF and SVG pages (render CHART OUT.pdf|OUT.svg, print CHART... -o OUT.pdf) take options of
  // their own: --width in millimetres, --paper.
  if (kdxfront::WantsVectorOutput(argc, argv)) {
    try {
      return kdxfront::VectorCommand(argc, argv);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kdx: %s\n", e.what());
      return kFailed;
    }
  }
  CLI::App app{"kdx draws three-dimensional high-low bar charts from chart files (JSON) and data (CSV, TSV).", "kdx"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("kdx ") + KDX_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  std::string out = "kdx-demo.png";
  auto* demo = app.add_subcommand("demo", "draw the sample chart in a window on the screen, as a host paints it, and "
                                          "write the screen to a PNG");
  demo->add_option("OUT", out, "the picture to write")->capture_default_str();

  app.add_subcommand("defaults", "print a chart header, a bar and a legend entry as the library's initialisers set them");

  std::string chartPath;
  auto* print = app.add_subcommand("print", "print the records a chart or data file describes (print CHART... -o "
                                            "OUT.pdf [--width MM] [--paper NAME]: the charts into one PDF, a page each)");
  print->add_option("CHART", chartPath, "chart file, data file (.csv, .tsv) or - for standard input")->required();

  bool all = false, force = false;
  auto* create = app.add_subcommand("new", "write a chart file with the library's defaults: the fields a person sets");
  create->add_option("CHART", chartPath, "the chart file to write, or - for standard output")->required();
  create->add_flag("--all", all, "write every field, the host's plumbing too");
  create->add_flag("--force", force, "replace an existing file");

  RenderOptions ro;
  auto* render = app.add_subcommand(
      "render", "draw a chart file or a data file to a picture: render CHART OUT, or render CHART... -o DIR");
  render->add_option("FILES", ro.args, "charts or data files, then the output unless -o is given")->required();
  render->add_option("-o,--output-dir", ro.dir, "draw every input into this folder, keeping going past failures");
  render->add_option("--format", ro.format, "png, wmf, pdf or svg (default: by the output's extension, else png); "
                                            "a single PDF or SVG page takes --width MM and --paper NAME");
  render->add_option("--width", ro.width, "picture width in pixels, 16..8000")->type_name("PIXELS");
  render->add_option("--height", ro.height, "picture height in pixels, 16..8000")->type_name("PIXELS");
  render->add_option("--dpi", ro.dpi, "pixels per inch of the chart's millimetres, 10..2400")->type_name("DPI");
  render->add_option("-j,--jobs", ro.jobs, "worker processes for many inputs, 1..256")
      ->type_name("N")
      ->capture_default_str();

  std::string importOut;
  auto* import = app.add_subcommand("import", "make a chart file from data (CSV or TSV with a header row)");
  import->add_option("DATA", chartPath, "the data file, or - for standard input")->required();
  import->add_option("-o,--output", importOut, "the chart file to write, or - for standard output")->required();

  std::string script, editOut;
  bool controls = false;
  auto* edit = app.add_subcommand("edit", "run the editor's dialogs on a chart, driven by a script of steps; on OK "
                                          "write the chart back (or to --out)");
  edit->add_option("CHART", chartPath, "the chart file");
  edit->add_option("--script", script, "the steps, one a line (- for standard input)");
  edit->add_option("--out", editOut, "write the edited chart here instead");
  edit->add_flag("--controls", controls, "list each dialog's controls: id, field and label, the names a script may use");

  std::string scale, scaleArg;
  auto* view = app.add_subcommand("view", "show the chart in a window: click a bar to name it, E to edit it through "
                                          "the dialogs, S to save, Q to quit");
  view->add_option("CHART", chartPath, "the chart or data file")->required();
  view->add_option("SCALE", scaleArg, "window pixels per screen pixel, 1..8 (as --scale)")->type_name("N");
  view->add_option("--scale", scale, "window pixels per screen pixel, 1..8")->type_name("N");

  std::string x, y;
  auto* locate = app.add_subcommand("locate", "draw the chart, then print the index (from 0) of the bar under a point "
                                              "of the drawing, or -1");
  locate->add_option("CHART", chartPath, "the chart or data file")->required();
  locate->add_option("X", x, "pixels from the chart's left edge")->required()->type_name("PIXELS");
  locate->add_option("Y", y, "pixels from the chart's top edge")->required()->type_name("PIXELS");

  auto* help = app.add_subcommand("help", "show this help, or a command's: kdx help render");
  std::string helpTopic;
  help->add_option("COMMAND", helpTopic);

  if (argc < 2) {
    std::fprintf(stderr, "%s\nkdx: give a command; 'kdx --help' lists them\n", app.help().c_str());
    return kUsage;
  }
  if (argv[1][0] != '-') {
    bool known = false;
    for (const auto* sub : app.get_subcommands({}))
      if (sub->get_name() == argv[1]) known = true;
    if (!known) {
      std::fprintf(stderr, "kdx: unknown command '%s'; 'kdx --help' lists the commands\n", argv[1]);
      return kUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return kUsage;
  }

  try {
    if (*help) {
      if (helpTopic.empty()) {
        // The program's own help, not that of the help command just parsed.
        std::cout << app.get_formatter()->make_help(&app, "kdx", CLI::AppFormatMode::Normal);
        return kOk;
      }
      for (const auto* sub : app.get_subcommands({}))
        if (sub->get_name() == helpTopic) {
          std::cout << sub->help("kdx");
          return kOk;
        }
      std::fprintf(stderr, "kdx: unknown command '%s'\n", helpTopic.c_str());
      return kUsage;
    }
    if (*demo) return Demo(out);
    if (app.got_subcommand("defaults")) return Defaults();
    if (*print) {
      PrintChart(*kdxfront::LoadInput(chartPath));
      return kOk;
    }
    if (*create) {
      WriteChart(kdxfront::Chart(0, 0), chartPath, all, {force, {}});
      return kOk;
    }
    if (*render) return Render(ro);
    if (*import) {
      auto chart = kdxfront::LoadInput(chartPath);
      WriteChart(*chart, importOut, false, {true, {chartPath}});
      if (importOut != "-")
        std::printf("Wrote %s: %d bars.\n", importOut.c_str(), chart->hdr().barCount);
      return kOk;
    }
    if (*edit) {
      if (controls) {
        std::cout << kdxfront::DescribeControls();
        return kOk;
      }
      if (chartPath.empty() || script.empty()) {
        std::fprintf(stderr, "kdx edit: give CHART --script STEPS, or --controls\n");
        return kUsage;
      }
      return Edit(chartPath, script, editOut);
    }
    if (*view) {
      const char* frames = std::getenv("KDX_VIEW_FRAMES");
      int factor = Number(scaleArg.empty() ? scale : scaleArg, "scale", 1, 8);
      return kdxfront::View(chartPath, factor ? factor : 1, frames ? Number(frames, "KDX_VIEW_FRAMES", 0, 1000000) : 0);
    }
    if (*locate) {
      auto px = static_cast<int16_t>(Number(x, "x", -32768, 32767));
      auto py = static_cast<int16_t>(Number(y, "y", -32768, 32767));
      return Locate(chartPath, px, py);
    }
  } catch (const kdxcli::ArgumentError& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return kUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdx: %s\n", e.what());
    return kFailed;
  }
  return kUsage;
}
