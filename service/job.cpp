// Requests checked by the supervisor and drawn by a worker through the front end.
#include "service/job.h"

#include "frontend/chartfile.h"
#include "frontend/errors.h"
#include "frontend/import.h"
#include "frontend/render.h"

#include "win16_layer.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

namespace kdxservice {

using namespace kdxfront;

namespace {

// Turns a request's query and body into a Job, carries it as a flat frame, draws it and carries
// the Answer back the same way. JobFromQuery checks each parameter by setting it on scratch
// options, but the Job keeps the names and values as text, and RunJob sets them again on its side.
// Failures while drawing become an Answer with an HTTP status instead of leaving RunJob as
// standard exceptions, and ErrorJson words such an answer for the client. Each Encode function and
// its Decode must list the same fields in the same order, since a frame holds only lengths and
// bytes.
int16_t Coordinate(const std::string& name, const std::string& text) {
  const std::string bound = name + " must be a whole number of pixels in -32768..32767, not '" + text.substr(0, 20) + "'";
  // Is 1 for a single leading minus. "--5" and "-" give 0, so the minus itself then fails the
  // digits check.
  size_t digits = text.find_first_not_of('-') == 1 ? 1 : 0;
  // At most six digits get through, so stol cannot overflow; 100000 passes here and fails the
  // range check below.
  if (text.size() <= digits || text.size() > 6 + digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
    throw UsageError(bound);
  long v = std::stol(text);
  if (v < -32768 || v > 32767) throw UsageError(bound);
  return static_cast<int16_t>(v);
}

bool IsOutputOption(const std::string& name) {
  for (const OptionSpec& spec : OutputOptionSpecs())
    if (name == spec.name) return true;
  return false;
}

// An option whose value is a file: a request names none, and a worker reads and writes none.
bool NamesFile(const std::string& name) {
  // The kind of value the spec declares decides, not the option's name. An unknown name gives
  // false and is left to the caller's later checks.
  for (const OptionSpec& spec : OutputOptionSpecs())
    if (name == spec.name) return std::string(spec.valueName).find("FILE") != std::string::npos;
  return false;
}

bool IsImportOption(const std::string& name) {
  for (const ImportOptionInfo& info : ImportOptionTable())
    if (name == info.name) return true;
  return false;
}

// Built from the same tables the query is checked against, so the list follows them when an option
// is added.
std::string Parameters(Action action) {
  std::string list = action == Action::Render ? "format" : "x, y";
  for (const OptionSpec& spec : OutputOptionSpecs())
    if (!NamesFile(spec.name)) list += std::string(", ") + spec.name;
  list += "; for data also";
  for (const ImportOptionInfo& info : ImportOptionTable()) list += std::string(" ") + info.name;
  return list;
}

// An import option's error names it as the query does.
void SetImport(ImportOptions& options, const std::string& name, const std::string& value) {
  // Rethrown as a UsageError, which JobFromQuery's caller and RunJob both turn into a 400.
  try {
    SetImportOption(options, name, value);
  } catch (const ImportOptionError& e) {
    throw UsageError("query parameter " + std::string(e.what()));
  }
}

Answer Failed(int status, const std::string& message, int code = 0) {
  Answer a;
  a.status = status;
  a.code = code;
  a.bytes = message;
  return a;
}

// Four bytes of length in the machine's own byte order, then the field unchanged, so a body may
// hold zeros or line breaks: "png" takes 7 bytes.
void PutField(std::string& out, const std::string& field) {
  uint32_t n = static_cast<uint32_t>(field.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out += field;
}

// Reads the fields PutField wrote, in order; false once the frame is short.
class Fields {
 public:
  explicit Fields(const std::string& frame) : frame_(frame) {}
  bool Next(std::string* field) {
    uint32_t n;
    // at_ only moves past bytes found to be there, so it never exceeds the frame's size and the
    // subtraction cannot wrap.
    if (frame_.size() - at_ < sizeof n) return false;
    std::memcpy(&n, frame_.data() + at_, sizeof n);
    at_ += sizeof n;
    if (frame_.size() - at_ < n) return false;
    field->assign(frame_, at_, n);
    at_ += n;
    return true;
  }
  bool Number(long* n) {
    std::string text;
    if (!Next(&text)) return false;
    *n = std::strtol(text.c_str(), nullptr, 10);
    return true;
  }

 private:
  // A reference, so the frame must outlive the reader.
  const std::string& frame_;
  size_t at_ = 0;
};

}  // namespace

Job JobFromQuery(Action action, Input input, const std::vector<std::pair<std::string, std::string>>& query,
                 std::string body) {
  Job job;
  job.action = action;
  job.input = input;
  job.body = std::move(body);
  std::set<std::string> seen;
  bool hasX = false, hasY = false;
  // Filled only to have the values checked here; the job carries the text.
  OutputOptions options;
  ImportOptions imports;
  for (const auto& [name, value] : query) {
    // Render options, import options and the point share this one set, so a repeated name is
    // refused whatever its kind.
    if (!seen.insert(name).second) throw UsageError("the query gives '" + name + "' twice");
    if (action == Action::Render && name == "format") {
      if (!FormatNamed(value)) throw UsageError("unknown format '" + value + "'; use " + FormatList());
      job.format = value;
    } else if (action == Action::Locate && (name == "x" || name == "y")) {
      // The point's, here: the import's column option of that name is not offered on /locate.
      (name == "x" ? job.x : job.y) = Coordinate(name, value);
      (name == "x" ? hasX : hasY) = true;
    } else if (NamesFile(name)) {
      // Tested before IsOutputOption, which is true for these names as well and would accept them.
      throw UsageError("'" + name + "' names a file, and a request names none");
    } else if (IsOutputOption(name)) {
      SetOutputOption(options, name, value);
      job.options.emplace_back(name, value);
    } else if (IsImportOption(name)) {
      if (input != Input::Data)
        throw UsageError("'" + name + "' is an import option, for data (text/csv), not for a chart file");
      SetImport(imports, name, value);
      job.imports.emplace_back(name, value);
    } else {
      throw UsageError("unknown query parameter '" + name + "'; use " + Parameters(action));
    }
  }
  if (action == Action::Locate && (!hasX || !hasY)) throw UsageError("/locate needs x and y, the point in pixels");
  // Some checks need the options together with the format, so this waits for the whole query.
  // /locate takes no format and is checked as PNG.
  CheckOutputOptions(options, action == Action::Locate ? Format::Png : FormatNamed(job.format)->format);
  return job;
}

Answer RunJob(const Job& job) {
  try {
    OutputOptions options;
    // The values were accepted by JobFromQuery once already; setting them again rebuilds the
    // options that the frame does not carry.
    for (const auto& [name, value] : job.options) SetOutputOption(options, name, value);
    ImportOptions imports;
    for (const auto& [name, value] : job.imports) SetImport(imports, name, value);
    // A body has no file name, so data take no title from one, as from standard input.
    auto chart = job.input == Input::Data ? ImportDataText(job.body, "the request's data", imports).chart
                                          : ParseChart(job.body, "the request's chart");
    Answer a;
    if (job.action == Action::Locate) {
      a.mediaType = "application/json";
      a.bytes = "{\"bar\": " + std::to_string(LocateBar(*chart, options, job.x, job.y)) + "}\n";
    } else {
      const FormatInfo& f = *FormatNamed(job.format);
      a.mediaType = f.mediaType;
      a.bytes = RenderToBytes(*chart, f.format, options);
    }
    // Cleared on the way out here and in both handlers, so one job's messages do not stay for the
    // next.
    win16::ClearMessageBoxLog();
    return a;
  } catch (const Error& e) {
    win16::ClearMessageBoxLog();
    // Usage and input errors are the client's, hence 400. A refused chart also passes on the
    // library's status, which ErrorJson prints as "code"; an output error falls through to 500.
    switch (e.kind()) {
      case ErrorKind::Usage:
      case ErrorKind::Input:
        return Failed(400, e.what());
      case ErrorKind::Chart:
        return Failed(400, e.what(), e.status());
      case ErrorKind::Output:
        break;
    }
    return Failed(500, e.what());
  } catch (const std::exception& e) {
    win16::ClearMessageBoxLog();
    return Failed(500, std::string("the chart could not be drawn: ") + e.what());
  }
}

std::string ErrorJson(const Answer& answer) {
  nlohmann::json j = {{"error", answer.bytes}, {"status", answer.status}};
  if (answer.code) j["code"] = answer.code;
  // A message can quote the request's own bytes; invalid UTF-8 in it is replaced, where the
  // default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string EncodeJob(const Job& job) {
  std::string out;
  PutField(out, std::to_string(static_cast<int>(job.action)));
  PutField(out, std::to_string(static_cast<int>(job.input)));
  PutField(out, job.format);
  PutField(out, std::to_string(job.x));
  PutField(out, std::to_string(job.y));
  for (const auto* list : {&job.options, &job.imports}) {
    // The count tells DecodeJob where the list ends: one option gives "1", its name and its value,
    // and an empty list gives "0" alone.
    PutField(out, std::to_string(list->size()));
    for (const auto& [name, value] : *list) PutField(out, name), PutField(out, value);
  }
  PutField(out, job.body);
  return out;
}

// On false the job may be partly filled and must not be used.
bool DecodeJob(const std::string& frame, Job* job) {
  Fields f(frame);
  long action, input, x, y;
  if (!f.Number(&action) || !f.Number(&input) || !f.Next(&job->format) || !f.Number(&x) || !f.Number(&y))
    return false;
  job->action = static_cast<Action>(action);
  job->input = static_cast<Input>(input);
  job->x = static_cast<int16_t>(x);
  job->y = static_cast<int16_t>(y);
  for (auto* list : {&job->options, &job->imports}) {
    long count;
    if (!f.Number(&count)) return false;
    // A Job passed in again would otherwise keep its earlier pairs.
    list->clear();
    for (long i = 0; i < count; ++i) {
      std::string name, value;
      if (!f.Next(&name) || !f.Next(&value)) return false;
      list->emplace_back(name, value);
    }
  }
  return f.Next(&job->body);
}

std::string EncodeAnswer(const Answer& answer) {
  std::string out;
  PutField(out, std::to_string(answer.status));
  PutField(out, std::to_string(answer.code));
  PutField(out, answer.mediaType);
  PutField(out, answer.bytes);
  return out;
}

bool DecodeAnswer(const std::string& frame, Answer* answer) {
  Fields f(frame);
  long status, code;
  // The numbers go through locals, so a short frame leaves status and code as they were, though
  // the strings may have changed.
  if (!f.Number(&status) || !f.Number(&code) || !f.Next(&answer->mediaType) || !f.Next(&answer->bytes)) return false;
  answer->status = static_cast<int>(status);
  answer->code = static_cast<int>(code);
  return true;
}

}  // namespace kdxservice
