// kdx._kdx, the C++ half of the Python module: each call translates its arguments and calls the
// front end with the interpreter's lock released and the module's own lock held, since the layer
// is one task per process (one selector table, one display) whatever thread calls it.
#include "frontend/chartfile.h"
#include "frontend/colors.h"
#include "frontend/errors.h"
#include "frontend/fields.h"
#include "frontend/import.h"
#include "frontend/render.h"
#include "frontend/table.h"

#include "win16_layer.h"

#include <nlohmann/json.hpp>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using json = nlohmann::ordered_json;

namespace {

std::mutex& FrontEnd() {
  static std::mutex& lock = *new std::mutex;  // never destroyed: charts may be freed at exit
  return lock;
}

// Runs `call` on the front end: the interpreter free for other threads meanwhile, the front end
// for this one alone. `call` must not touch a Python object.
template <class Call>
auto OnFrontEnd(Call&& call) {
  py::gil_scoped_release release;
  std::lock_guard<std::mutex> hold(FrontEnd());
  return call();
}

// The Python class kdx.ChartError, defined by the package, raised with (message, status).
PyObject* chartErrorClass = nullptr;

void Raise(const kdxfront::Error& e) {
  switch (e.kind()) {
    case kdxfront::ErrorKind::Chart:
      if (chartErrorClass) {
        py::tuple args = py::make_tuple(e.what(), e.status());
        PyErr_SetObject(chartErrorClass, args.ptr());
        return;
      }
      PyErr_SetString(PyExc_RuntimeError, e.what());
      return;
    case kdxfront::ErrorKind::Usage:
    case kdxfront::ErrorKind::Input: PyErr_SetString(PyExc_ValueError, e.what()); return;
    case kdxfront::ErrorKind::Output: PyErr_SetString(PyExc_OSError, e.what()); return;
  }
}

// A chart and the global blocks it holds, freed under the front end's lock.
struct ChartHandle {
  std::unique_ptr<kdxfront::Chart> chart;

  explicit ChartHandle(std::unique_ptr<kdxfront::Chart> c) : chart(std::move(c)) {}
  ChartHandle(const ChartHandle&) = delete;
  ChartHandle& operator=(const ChartHandle&) = delete;
  ~ChartHandle() {
    if (!chart) return;
    // Waiting for the lock with the interpreter's lock held would stop every Python thread until
    // a drawing in another thread ends.
    if (FrontEnd().try_lock()) {
      chart.reset();
      FrontEnd().unlock();
    } else if (PyGILState_Check()) {
      OnFrontEnd([&] { chart.reset(); });
    } else {
      std::lock_guard<std::mutex> hold(FrontEnd());
      chart.reset();
    }
  }
};

// Records as the chart file names them: the header, a bar, a legend entry, or a title or axis
// record inside the header.
enum class RecordKind { Header, Bar, Legend };

RecordKind KindNamed(const std::string& name) {
  if (name == "header") return RecordKind::Header;
  if (name == "bar") return RecordKind::Bar;
  if (name == "legend") return RecordKind::Legend;
  throw py::value_error("no record kind '" + name + "'");
}

std::span<const kdxfront::Field> FieldsOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::Header: return kdxfront::HeaderFields();
    case RecordKind::Bar: return kdxfront::BarFields();
    case RecordKind::Legend: return kdxfront::LegendFields();
  }
  return {};
}

const kdxfront::Field* FindField(std::span<const kdxfront::Field> fields, const std::string& name) {
  for (const kdxfront::Field& f : fields)
    if (name == f.name) return &f;
  return nullptr;
}

const char* KindName(kdxfront::FieldKind kind) {
  switch (kind) {
    case kdxfront::FieldKind::Int: return "int";
    case kdxfront::FieldKind::Handle: return "handle";
    case kdxfront::FieldKind::Color: return "color";
    case kdxfront::FieldKind::FarPtr: return "pointer";
    case kdxfront::FieldKind::Text: return "text";
    case kdxfront::FieldKind::Brush: return "brush";
    case kdxfront::FieldKind::Title: return "title";
    case kdxfront::FieldKind::Axis: return "axis";
  }
  return "";
}

// One field of a record, found by the path a face names it with: the record, its index in its
// array, the title or axis record inside the header it lies in ("" for none), the field.
struct FieldPath {
  RecordKind kind;
  int index;
  std::string inner, name;
};

struct Located {
  size_t offset;  // of the field from its top-level record's start
  const kdxfront::Field* field;
};

Located Locate(const FieldPath& p) {
  std::span<const kdxfront::Field> fields = FieldsOf(p.kind);
  size_t base = 0;
  if (!p.inner.empty()) {
    const kdxfront::Field* inner = FindField(fields, p.inner);
    if (!inner || (inner->kind != kdxfront::FieldKind::Title && inner->kind != kdxfront::FieldKind::Axis))
      throw py::attribute_error("no title or axis record '" + p.inner + "'");
    base = inner->offset;
    fields = inner->kind == kdxfront::FieldKind::Title ? kdxfront::TitleFields() : kdxfront::AxisFields();
  }
  const kdxfront::Field* f = FindField(fields, p.name);
  if (!f) throw py::attribute_error("no field '" + p.name + "'");
  return {base + f->offset, f};
}

// The record's first byte, with its index checked against the chart's count.
char* RecordBytes(const kdxfront::Chart& chart, RecordKind kind, int index) {
  const KDXHDR& h = chart.hdr();
  switch (kind) {
    case RecordKind::Header: return reinterpret_cast<char*>(&chart.hdr());
    case RecordKind::Bar:
      if (index < 0 || index >= h.barCount) throw py::index_error("bar index out of range");
      return reinterpret_cast<char*>(&chart.bar(static_cast<int16_t>(index)));
    case RecordKind::Legend:
      if (index < 0 || index >= h.legendCount) throw py::index_error("legend index out of range");
      return reinterpret_cast<char*>(&chart.legend(static_cast<int16_t>(index)));
  }
  return nullptr;
}

// The chart-file key of a field: "bars[3]", then the inner record and the field.
std::vector<std::string> FileKeys(const FieldPath& p) {
  std::vector<std::string> keys;
  if (p.kind == RecordKind::Bar) keys.push_back("bars");
  if (p.kind == RecordKind::Legend) keys.push_back("legends");
  if (!p.inner.empty()) keys.push_back(p.inner);
  keys.push_back(p.name);
  return keys;
}

// A chart with one record of the path's kind at its index (the ones before it default), for
// the chart file's reader and writer to work on a field alone.
json Nest(const FieldPath& p, json value) {
  json record = json{{p.name, std::move(value)}};
  if (!p.inner.empty()) record = json{{p.inner, std::move(record)}};
  if (p.kind == RecordKind::Header) return record;
  json array = json::array();
  for (int i = 0; i < p.index; ++i) array.push_back(json::object());
  array.push_back(std::move(record));
  return json{{p.kind == RecordKind::Bar ? "bars" : "legends", std::move(array)}};
}

// Python values of the chart file's JSON.
py::object ToPython(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return py::none();
    case json::value_t::boolean: return py::bool_(v.get<bool>());
    case json::value_t::number_integer: return py::int_(v.get<int64_t>());
    case json::value_t::number_unsigned: return py::int_(v.get<uint64_t>());
    case json::value_t::number_float: return py::float_(v.get<double>());
    case json::value_t::string: return py::str(v.get_ref<const std::string&>());
    case json::value_t::array: {
      py::list out;
      for (const json& e : v) out.append(ToPython(e));
      return out;
    }
    case json::value_t::object: {
      py::dict out;
      for (auto it = v.begin(); it != v.end(); ++it) out[py::str(it.key())] = ToPython(*it);
      return out;
    }
    default: return py::none();
  }
}

// A field's value as the chart file writes it: the field's bytes put into a chart of defaults
// that the file writer then writes.
json ReadField(const kdxfront::Chart& chart, const FieldPath& p) {
  Located at = Locate(p);
  const char* from = RecordBytes(chart, p.kind, p.index) + at.offset;
  // Numbers and colours, most fields, read at once as the writer writes them.
  if (at.field->kind == kdxfront::FieldKind::Int) {
    int16_t n;
    std::memcpy(&n, from, sizeof n);
    return n;
  }
  if (at.field->kind == kdxfront::FieldKind::Color) {
    DWORD c;
    std::memcpy(&c, from, sizeof c);
    return kdxfront::FormatColor(c);
  }
  kdxfront::Chart scratch(p.kind == RecordKind::Bar ? 1 : 0, p.kind == RecordKind::Legend ? 1 : 0);
  FieldPath inScratch = p;
  inScratch.index = 0;
  std::memcpy(RecordBytes(scratch, p.kind, 0) + at.offset, from, at.field->size);
  json doc = json::parse(kdxfront::ChartToJson(scratch, true));
  const json* v = &doc;
  for (const std::string& key : FileKeys(inScratch)) {
    if (v->is_array()) v = &(*v)[0];
    if (!v->contains(key)) throw py::attribute_error("'" + p.name + "' is not a field of a chart file");
    v = &(*v)[key];
  }
  return *v;
}

// Sets a field from its chart-file value, checked by the chart file's own reader: the value
// read into a chart of defaults, whose field's bytes then replace the chart's.
void WriteField(const kdxfront::Chart& chart, const FieldPath& p, const json& value) {
  Located at = Locate(p);
  char* to = RecordBytes(chart, p.kind, p.index) + at.offset;
  auto scratch = kdxfront::ParseChart(Nest(p, value).dump(), "chart");
  std::memcpy(to, RecordBytes(*scratch, p.kind, p.index) + at.offset, at.field->size);
}

// An option's name as a keyword: "rise_color" for --rise-color.
std::string Keyword(std::string name) {
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// "--width" in the front end's words is "width" as a keyword, "--hit-map" "hit_map".
std::string AsKeywords(std::string message) {
  for (const kdxfront::OptionSpec& s : kdxfront::OutputOptionSpecs()) {
    const std::string flag = std::string("--") + s.name, keyword = Keyword(s.name);
    for (size_t at = message.find(flag); at != std::string::npos; at = message.find(flag, at + keyword.size()))
      message.replace(at, flag.size(), keyword);
  }
  return message;
}

kdxfront::OutputOptions OptionsOf(const std::map<std::string, std::string>& given) {
  kdxfront::OutputOptions options;
  for (const auto& [name, value] : given) kdxfront::SetOutputOption(options, name, value);
  return options;
}

// Runs `call` with output options, their errors in keyword words.
template <class Call>
auto WithOutputOptions(const std::map<std::string, std::string>& given, Call&& call) {
  try {
    return call(OptionsOf(given));
  } catch (const kdxfront::UsageError& e) {
    throw kdxfront::UsageError(AsKeywords(e.what()));
  }
}

kdxfront::Format FormatOfName(const std::string& name) {
  const kdxfront::FormatInfo* f = kdxfront::FormatNamed(name);
  if (!f) throw kdxfront::UsageError("unknown format '" + name + "'; use " + kdxfront::FormatList());
  return f->format;
}

// Runs `call` with import options, their errors spelt as keywords.
template <class Call>
auto WithImportOptions(const std::map<std::string, std::string>& given, Call&& call) {
  try {
    kdxfront::ImportOptions options;
    for (const auto& [name, value] : given) kdxfront::SetImportOption(options, name, value);
    return call(options);
  } catch (const kdxfront::ImportOptionError& e) {
    throw kdxfront::UsageError(Keyword(e.option()) + ": " + e.reason());
  }
}

std::shared_ptr<ChartHandle> Wrap(std::unique_ptr<kdxfront::Chart> chart) {
  return std::make_shared<ChartHandle>(std::move(chart));
}

py::list OptionTable(const std::vector<kdxfront::OptionSpec>& specs) {
  py::list out;
  for (const kdxfront::OptionSpec& s : specs) out.append(py::make_tuple(s.name, s.valueName, s.help));
  return out;
}

}  // namespace

PYBIND11_MODULE(_kdx, m) {
  m.doc() = "The front end of KDX for the kdx package; use kdx, not this module.";
  m.attr("version") = KDX_VERSION;
  win16::SetTaskName("PYTHON");
  // The library's message boxes become the exceptions' messages, not lines on standard error.
  win16::SetMessageBoxEcho(false);

  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const kdxfront::Error& e) {
      Raise(e);
    }
  });

  m.def("_set_chart_error", [](py::object cls) {
    Py_XDECREF(chartErrorClass);
    chartErrorClass = cls.release().ptr();
  });

  // Every format the render driver knows, by the names its list gives.
  m.def("formats", [] {
    py::list out;
    const std::string list = kdxfront::FormatList();
    for (size_t at = 0; at < list.size();) {
      size_t end = std::min(list.find(", ", at), list.size());
      if (const kdxfront::FormatInfo* i = kdxfront::FormatNamed(list.substr(at, end - at)))
        out.append(py::make_tuple(i->name, i->extension, i->mediaType, i->unit));
      at = end + 2;
    }
    return out;
  });
  m.def("output_options", [] { return OptionTable(kdxfront::OutputOptionSpecs()); });
  m.def("import_options", [] {
    py::list out;
    for (const kdxfront::ImportOptionInfo& o : kdxfront::ImportOptionTable())
      out.append(py::make_tuple(o.name, o.valueName, o.help));
    return out;
  });

  // The fields a chart file holds for a record, with their kinds: the writer's keys of a chart
  // with one of each record, in the field table's order.
  m.def("fields", [](const std::string& record) {
    std::vector<std::pair<std::string, std::string>> out;
    OnFrontEnd([&] {
      std::span<const kdxfront::Field> fields;
      std::vector<std::string> keys;
      kdxfront::Chart probe(1, 1);
      json doc = json::parse(kdxfront::ChartToJson(probe, true));
      const json* rec = &doc;
      if (record == "header") {
        fields = kdxfront::HeaderFields();
      } else if (record == "bar") {
        fields = kdxfront::BarFields();
        rec = &doc["bars"][0];
      } else if (record == "legend") {
        fields = kdxfront::LegendFields();
        rec = &doc["legends"][0];
      } else if (record == "title") {
        fields = kdxfront::TitleFields();
        rec = &doc["mainTitle"];
      } else if (record == "axis") {
        fields = kdxfront::AxisFields();
        rec = &doc["axisH"];
      }
      // The header's "bars" and "legends" keys are its arrays, not its pointer fields.
      for (const kdxfront::Field& f : fields)
        if (rec->contains(f.name) && f.kind != kdxfront::FieldKind::FarPtr && f.kind != kdxfront::FieldKind::Handle)
          out.emplace_back(f.name, KindName(f.kind));
    });
    return out;
  });

  py::class_<ChartHandle, std::shared_ptr<ChartHandle>>(m, "ChartHandle")
      .def_static("load",
                  [](const std::string& path, const std::map<std::string, std::string>& options) {
                    kdxfront::ImportReport report;
                    auto chart = OnFrontEnd([&] {
                      return WithImportOptions(options, [&](const kdxfront::ImportOptions& o) {
                        return kdxfront::LoadInput(path, o, &report);
                      });
                    });
                    return py::make_tuple(Wrap(std::move(chart)), report.bars ? report.Lines() : std::vector<std::string>());
                  })
      .def_static("parse",
                  [](const std::string& text, const std::string& name) {
                    return Wrap(OnFrontEnd([&] { return kdxfront::ParseChart(text, name); }));
                  })
      .def_static(
          "from_table",
          [](std::vector<std::string> header, std::vector<std::vector<std::string>> rows, const std::string& source,
             const std::map<std::string, std::string>& options) {
            auto result = OnFrontEnd([&] {
              kdxfront::DataTable table;
              table.header = std::move(header);
              for (const auto& row : rows) table.AddRow(row);
              return WithImportOptions(options, [&](const kdxfront::ImportOptions& o) {
                return kdxfront::BuildChart(table, source, o);
              });
            });
            return py::make_tuple(Wrap(std::move(result.chart)), result.report.Lines());
          })
      .def("to_json",
           [](const ChartHandle& self, bool all) {
             return OnFrontEnd([&] { return kdxfront::ChartToJson(*self.chart, all); });
           })
      .def("counts",
           [](const ChartHandle& self) {
             return OnFrontEnd([&] {
               const KDXHDR& h = self.chart->hdr();
               return std::pair<int, int>(h.barCount, h.legendCount);
             });
           })
      .def("render",
           [](const ChartHandle& self, const std::string& format, const std::map<std::string, std::string>& options) {
             std::string bytes = OnFrontEnd([&] {
               return WithOutputOptions(options, [&](const kdxfront::OutputOptions& o) {
                 return kdxfront::RenderToBytes(*self.chart, FormatOfName(format), o);
               });
             });
             return py::bytes(bytes);
           })
      .def("save",
           [](const ChartHandle& self, const std::string& path, const std::string& format,
              const std::map<std::string, std::string>& options) {
             return OnFrontEnd([&] {
               return WithOutputOptions(options, [&](const kdxfront::OutputOptions& o) {
                 return kdxfront::RenderToFile(*self.chart, FormatOfName(format), o, path);
               });
             });
           })
      .def("save_chart",
           [](const ChartHandle& self, const std::string& path) {
             OnFrontEnd([&] { kdxfront::SaveChartFile(*self.chart, path); });
           })
      .def("locate",
           [](const ChartHandle& self, int x, int y, const std::map<std::string, std::string>& options) {
             if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return -1;
             return static_cast<int>(OnFrontEnd([&] {
               return WithOutputOptions(options, [&](const kdxfront::OutputOptions& o) {
                 return kdxfront::LocateBar(*self.chart, o, static_cast<int16_t>(x), static_cast<int16_t>(y));
               });
             }));
           })
      .def("get",
           [](const ChartHandle& self, const std::string& record, int index, const std::string& inner,
              const std::string& name) {
             FieldPath p{KindNamed(record), index, inner, name};
             json v = OnFrontEnd([&] { return ReadField(*self.chart, p); });
             return ToPython(v);
           })
      .def("set", [](const ChartHandle& self, const std::string& record, int index, const std::string& inner,
                     const std::string& name, const std::string& valueJson) {
        FieldPath p{KindNamed(record), index, inner, name};
        json value = json::parse(valueJson);
        OnFrontEnd([&] { WriteField(*self.chart, p, value); });
      });
}
