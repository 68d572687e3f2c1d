// Chart files: reading with every bound checked before anything is kept, and writing.
#include "frontend/chartfile.h"

#include "frontend/colors.h"
#include "frontend/dates.h"
#include "frontend/fields.h"
#include "frontend/host.h"
#include "frontend/text.h"
#include "win16_layer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kdxfront {
namespace {

using json = nlohmann::ordered_json;  // keys in record order, as people read them

// Values are quoted only as far as a reader needs to find them.
constexpr size_t kQuoteLimit = 40;

std::string Quote(const std::string& s) {
  if (s.size() <= kQuoteLimit) return "'" + s + "'";
  return "'" + s.substr(0, kQuoteLimit) + "...'";
}

// A value in words, never the whole of an array or object (their dump recurses and copies).
std::string Describe(const json& v) {
  switch (v.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: {
      const std::string& s = v.get_ref<const std::string&>();
      return s.size() <= kQuoteLimit ? v.dump() : json(s.substr(0, kQuoteLimit)).dump() + "...";
    }
    case json::value_t::number_float: return "the number " + v.dump();
    default: return v.dump();
  }
}

// Hexadecimal digits only: no sign, no spaces, no second prefix; false on overflow too.
bool ParseHex(std::string_view digits, uint64_t& out) {
  if (digits.empty()) return false;
  uint64_t n = 0;
  for (char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    if (n > (UINT64_MAX >> 4)) n = UINT64_MAX;  // saturates, and stays out of any range
    else n = (n << 4) | d;
  }
  out = n;
  return true;
}

// A bar array and a legend array each live in one segment.
constexpr int kMaxBars = 0x10000 / sizeof(KDXBAR);
constexpr int kMaxLegends = 0x10000 / sizeof(KDXLEGEND);

bool InFile(const Field& f) {
  if (f.kind == FieldKind::Handle || f.kind == FieldKind::FarPtr) return false;
  const std::string_view name(f.name, f.nameLength);
  return name != "barCount" && name != "legendCount" && name != "positionCount";
}

class Reader {
 public:
  explicit Reader(std::string fileName) : file_(std::move(fileName)) {}

  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw ChartFileError(file_ + ": " + (key.empty() ? "" : "key '" + key + "': ") + what);
  }

  int64_t Integer(const json& v, const std::string& key, int64_t lo, int64_t hi) const {
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    if (v.is_number_unsigned()) {
      // Unsigned first: a value past INT64_MAX must not wrap into range.
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(hi)) Fail(key, std::to_string(u) + " is outside " + range);
      return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
      int64_t n = v.get<int64_t>();
      if (n < lo || n > hi) Fail(key, std::to_string(n) + " is outside " + range);
      return n;
    }
    if (v.is_string() && v.get_ref<const std::string&>().rfind("0x", 0) == 0) {
      const std::string& s = v.get_ref<const std::string&>();
      uint64_t u = 0;
      if (!ParseHex(s.substr(2), u)) Fail(key, Quote(s) + " is not a hexadecimal number");
      if (u > static_cast<uint64_t>(hi)) Fail(key, Quote(s) + " is outside " + range);
      return static_cast<int64_t>(u);
    }
    Fail(key, "expected an integer, got " + Describe(v));
  }

  // UTF-8 in the file, the code page in the record, with room for the NUL.
  void Text(const json& v, const std::string& key, char* out, size_t size) const {
    if (!v.is_string()) Fail(key, "expected a string, got " + Describe(v));
    CodePageText t = ToCodePage(v.get_ref<const std::string&>());
    if (!t.ok) Fail(key, CodePageFailure(t));
    if (t.bytes.find('\0') != std::string::npos) Fail(key, "a text cannot hold NUL");
    if (t.bytes.size() > size - 1)
      Fail(key, "text of " + std::to_string(t.bytes.size()) + " characters is longer than " + std::to_string(size - 1));
    std::memcpy(out, t.bytes.c_str(), t.bytes.size() + 1);
  }

  void Record(const json& obj, const std::string& prefix, std::span<const Field> fields, void* record) const {
    if (!obj.is_object()) Fail(prefix, "expected an object, got " + Describe(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
      const Field* f = nullptr;
      for (const Field& candidate : fields)
        if (it.key() == candidate.name && InFile(candidate)) f = &candidate;
      if (!f) {
        // "$schema" names the file's schema for editors.
        if (prefix.empty() && (it.key() == "bars" || it.key() == "legends" || it.key() == "labels" || it.key() == "$schema"))
          continue;
        Fail(key, "no such field");
      }
      Value(*it, key, *f, static_cast<char*>(record) + f->offset);
    }
  }

  DWORD Color(const json& v, const std::string& key) const {
    if (v.is_number_integer() || (v.is_string() && v.get<std::string>().rfind("0x", 0) == 0))
      return static_cast<DWORD>(Integer(v, key, 0, 0x00FFFFFF));
    std::optional<COLORREF> c;
    if (v.is_string()) c = ParseColor(v.get<std::string>());
    if (!c)
      Fail(key, Describe(v) + " is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of " + ColorNames());
    return *c;
  }

  // A number in lo..hi, or one of the names that `byName` knows.
  int64_t Named(const json& v, const std::string& key, int64_t lo, int64_t hi, int (*byName)(const std::string&),
                const char* names) const {
    if (!v.is_string() || v.get<std::string>().rfind("0x", 0) == 0) return Integer(v, key, lo, hi);
    int n = byName(v.get<std::string>());
    if (n < 0) Fail(key, Describe(v) + " is none of " + names);
    return n;
  }

  // "time": {"start": "2020-01-01", "secondsPerUnit": 3600, "format": "%-d %b", ...}
  TimeScale Time(const json& v, const std::string& key) const {
    if (!v.is_object()) Fail(key, "expected an object with start and secondsPerUnit or unitsPerMonth");
    TimeScale t;
    bool start = false;
    for (auto f = v.begin(); f != v.end(); ++f) {
      const std::string k = key + "." + f.key();
      if (f.key() == "start") {
        auto p = f->is_string() ? ParseTime(f->get_ref<const std::string&>(), "") : std::nullopt;
        if (!p) Fail(k, "expected a date or date-time such as \"2020-01-31\" or \"2020-01-31T12:00:00\"");
        t.start = p->seconds;
        start = true;
      } else if (f.key() == "secondsPerUnit") {
        t.secondsPerUnit = Integer(*f, k, 1, 31622400);
      } else if (f.key() == "unitsPerMonth") {
        t.unitsPerMonth = static_cast<int>(Integer(*f, k, 1, 3100));
      } else if (f.key() == "format" || f.key() == "valueFormat") {
        if (!f->is_string() || f->get_ref<const std::string&>().size() > 32)
          Fail(k, "expected a date format of at most 32 characters, such as \"%-d %b %Y\"");
        (f.key() == "format" ? t.format : t.valueFormat) = f->get<std::string>();
      } else {
        Fail(k, "no such field");
      }
    }
    if (!start) Fail(key + ".start", "a time axis needs its start");
    if ((t.secondsPerUnit > 0) == (t.unitsPerMonth > 0)) Fail(key, "give one of secondsPerUnit and unitsPerMonth");
    return t;
  }

  // "labels": {"axisH": {"decimals": 1, "texts": {"10": "Mon"}}, "axisV": {...}}
  void Labels(const json& v, ChartLabels* out) const {
    if (!v.is_object()) Fail("labels", "expected an object with axisH and axisV");
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string key = "labels." + it.key();
      int axis = it.key() == "axisH" ? 0 : it.key() == "axisV" ? 1 : -1;
      if (axis < 0) Fail(key, "no such axis: use axisH or axisV");
      if (!it->is_object()) Fail(key, "expected an object with decimals and texts");
      AxisLabels& a = out->axis[axis];
      bool places = false;
      for (auto f = it->begin(); f != it->end(); ++f) {
        const std::string k = key + "." + f.key();
        if (f.key() == "decimals") {
          a.decimals = static_cast<int>(Integer(*f, k, -8, 8));
        } else if (f.key() == "places") {
          a.places = static_cast<int>(Integer(*f, k, 0, 8));
          places = true;
        } else if (f.key() == "exponent") {
          a.exponent = static_cast<int>(Integer(*f, k, -324, 308));
          if (a.exponent % 3) Fail(k, std::to_string(a.exponent) + " is not a multiple of 3");
        } else if (f.key() == "time") {
          a.time = Time(*f, k);
        } else if (f.key() == "texts") {
          if (!f->is_object()) Fail(k, "expected an object of value: text");
          for (auto t = f->begin(); t != f->end(); ++t) {
            const std::string tk = k + "." + t.key();
            char* end = nullptr;
            long n = std::strtol(t.key().c_str(), &end, 10);
            if (t.key().empty() || *end || n < -32768 || n > 32767) Fail(tk, "a value must be an integer in -32768..32767");
            char text[kMaxDivisionLabel + 1];
            Text(*t, tk, text, sizeof text);
            a.texts[static_cast<int16_t>(n)] = text;
          }
        } else {
          Fail(k, "no such field");
        }
      }
      if (!places) a.places = a.decimals;
      if (a.places > a.decimals && a.decimals >= 0) Fail(key + ".places", "more places than decimals");
    }
  }

 private:
  void Value(const json& v, const std::string& key, const Field& f, char* at) const {
    switch (f.kind) {
      case FieldKind::Int: {
        int16_t n = static_cast<int16_t>(Integer(v, key, -32768, 32767));
        std::memcpy(at, &n, 2);
        break;
      }
      case FieldKind::Color: {
        DWORD c = Color(v, key);
        std::memcpy(at, &c, 4);
        break;
      }
      case FieldKind::Text: Text(v, key, at, f.size); break;
      case FieldKind::Brush: {
        LOGBRUSH b;
        std::memcpy(&b, at, sizeof b);
        if (!v.is_object()) Fail(key, "expected an object with style, color and hatch");
        for (auto it = v.begin(); it != v.end(); ++it) {
          const std::string k = key + "." + it.key();
          if (it.key() == "style") b.lbStyle = static_cast<UINT>(Named(*it, k, 0, 2, BrushStyleByName, "solid, hollow, hatched"));
          else if (it.key() == "color") b.lbColor = Color(*it, k);
          else if (it.key() == "hatch")
            b.lbHatch = static_cast<int16_t>(
                Named(*it, k, 0, 5, HatchByName, "horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross"));
          else Fail(k, "no such field");
        }
        std::memcpy(at, &b, sizeof b);
        break;
      }
      case FieldKind::Title: Record(v, key, TitleFields(), at); break;
      case FieldKind::Axis: Record(v, key, AxisFields(), at); break;
      case FieldKind::Handle:
      case FieldKind::FarPtr: break;
    }
  }

  std::string file_;
};

// Where the parser is, as a key like "bars[2].frontBrush", so a syntax error names it; also
// bounds the nesting, which no chart needs beyond a few levels.
class JsonPath {
 public:
  static constexpr int kMaxDepth = 16;

  bool Follow(const Reader& reader, int depth, json::parse_event_t event, const json& parsed) {
    using E = json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        if (depth >= kMaxDepth) reader.Fail(Key(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Enter();
        levels_.push_back({event == E::array_start, "", 0, false});
        break;
      case E::key:
        levels_.back().name = parsed.get_ref<const std::string&>();
        levels_.back().started = true;
        break;
      case E::object_end:
      case E::array_end:
        levels_.pop_back();
        break;
      case E::value: Enter(); break;
    }
    return true;
  }

  std::string Key() const {
    std::string key;
    for (const Level& l : levels_) {
      if (!l.started) break;
      if (l.array) key += "[" + std::to_string(l.index - 1) + "]";
      else key += (key.empty() ? "" : ".") + l.name;
    }
    return key;
  }

 private:
  struct Level {
    bool array;
    std::string name;
    size_t index;
    bool started;
  };

  // A value (or a nested start) takes the next place of an array.
  void Enter() {
    if (levels_.empty() || !levels_.back().array) return;
    ++levels_.back().index;
    levels_.back().started = true;
  }

  std::vector<Level> levels_;
};

// The most values a chart file may hold: every field of the most bars and legend entries and
// labels for every division fit many times over, and the parsed document stays within tens of
// megabytes whatever the file holds.
constexpr size_t kMaxValues = 500000;

// True when no object or array in the text opens inside `limit` others (strings aside); text
// that is not JSON may pass, the parser finds that. Counts the values as it goes, roughly (a
// separator or an opening bracket each), and refuses a file with more than kMaxValues.
bool NestedWithin(const Reader& reader, const std::string& text, int limit) {
  int depth = 0;
  size_t values = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (depth >= limit) return false;
      ++depth;
      ++values;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    } else if (c == ',') {
      ++values;
    }
    if (values > kMaxValues)
      reader.Fail("", "more than " + std::to_string(kMaxValues) + " values, far more than a chart holds");
  }
  return true;
}

// The parser's reason without its exception tag, and short: it may quote the token it read.
std::string JsonReason(const json::exception& e) {
  std::string what = e.what();
  size_t tag = what.find("] ");
  if (what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) what.erase(0, tag + 2);
  constexpr size_t kLimit = 120;
  if (what.size() > kLimit) what = what.substr(0, kLimit) + "...";
  return what;
}

std::string HexColor(DWORD c) { return FormatColor(c); }

// Fields of the host's plumbing rather than of the chart a person describes.
bool HostField(const char* name) {
  for (const char* f : {"reserved", "copyToTarget", "keepBitmap", "useLogPixels", "originX", "originY"})
    if (std::strcmp(name, f) == 0) return true;
  return false;
}

std::string ToUtf8(const char* s, size_t size) { return FromCodePage(std::string_view(s, strnlen(s, size))); }

json RecordToJson(const void* record, std::span<const Field> fields, const void* defaults = nullptr) {
  json out = json::object();
  for (const Field& f : fields) {
    if (!InFile(f)) continue;
    if (defaults && HostField(f.name) &&
        std::memcmp(static_cast<const char*>(record) + f.offset, static_cast<const char*>(defaults) + f.offset, f.size) == 0)
      continue;
    const char* at = static_cast<const char*>(record) + f.offset;
    switch (f.kind) {
      case FieldKind::Int: {
        int16_t n;
        std::memcpy(&n, at, 2);
        out[f.name] = n;
        break;
      }
      case FieldKind::Color: {
        DWORD c;
        std::memcpy(&c, at, 4);
        out[f.name] = HexColor(c);
        break;
      }
      case FieldKind::Text: out[f.name] = ToUtf8(at, f.size); break;
      case FieldKind::Brush: {
        LOGBRUSH b;
        std::memcpy(&b, at, sizeof b);
        out[f.name] = {{"style", b.lbStyle}, {"color", HexColor(b.lbColor)}, {"hatch", b.lbHatch}};
        break;
      }
      case FieldKind::Title: out[f.name] = RecordToJson(at, TitleFields()); break;
      case FieldKind::Axis: out[f.name] = RecordToJson(at, AxisFields()); break;
      case FieldKind::Handle:
      case FieldKind::FarPtr: break;
    }
  }
  return out;
}

// The direct reader: a well-formed chart file read straight into the records in one pass over
// its text, without building a document. It takes only what it is sure of, each value exactly as
// the general reader takes it, and leaves every other file to that reader (which then names what
// is wrong): escapes in strings, fractions, literals, labels, repeated keys, values out of range.
class DirectReader {
  // What a byte is to the scans: JSON's white space, or where a plain string ends (its quote, an
  // escape, a control character).
  static constexpr uint8_t kSpace = 1, kStringEnd = 2;
  static constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> c{};
    for (int b = 0; b < 0x20; ++b) c[b] = kStringEnd;
    for (unsigned char b : {' ', '\n', '\r', '\t'}) c[b] |= kSpace;
    c['"'] = c['\\'] = kStringEnd;
    return c;
  }();

 public:
  explicit DirectReader(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Null when the file is left to the general reader.
  std::unique_ptr<Chart> Read() {
    KDXHDR header = Defaults<KDXHDR>(INITKDXHDR);
    const KDXBAR bar = Defaults<KDXBAR>(INITKDX);
    const KDXLEGEND legend = Defaults<KDXLEGEND>(INITKDXLEGEND);
    std::vector<KDXBAR> bars;
    std::vector<KDXLEGEND> legends;
    bool sawBars = false, sawLegends = false;
    Seen seen;
    bool ok = Object([&](std::string_view key) {
      if (key == "bars") {
        if (sawBars) return false;
        sawBars = true;
        return Array(bars, bar, BarFields(), kMaxBars);
      }
      if (key == "legends") {
        if (sawLegends) return false;
        sawLegends = true;
        return Array(legends, legend, LegendFields(), kMaxLegends);
      }
      if (key == "$schema") return Skip();
      return Field(key, HeaderFields(), &header, seen);
    });
    Space();
    if (!ok || p_ != end_) return nullptr;
    return std::make_unique<Chart>(header, bars, legends);
  }

 private:
  // The fields of one record read so far, and where the next is looked for first: files list a
  // record's fields in the order of its table, so the search mostly ends at its first candidate.
  struct Seen {
    uint64_t bits[2] = {};
    size_t next = 0;
  };

  template <class T>
  static T Defaults(int16_t (*init)(FARPTR)) {
    FARPTR block = NewHostBlock(sizeof(T));
    init(block);
    T record = *win16::ResolveFar<T>(block);
    FreeHostBlock(block);
    return record;
  }

  // The scans walk a local pointer: the compiler cannot keep p_ in a register while it reads
  // chars, which may alias it.
  void Space() {
    const char* p = p_;
    while (p < end_ && kClass[static_cast<unsigned char>(*p)] & kSpace) ++p;
    p_ = p;
  }
  bool Take(char c) {
    Space();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // A string with no escapes and no control characters, as it stands in the file (UTF-8).
  bool String(std::string_view& out) {
    if (!Take('"')) return false;
    const char* start = p_;
    const char* p = start;
    while (p < end_ && !(kClass[static_cast<unsigned char>(*p)] & kStringEnd)) ++p;
    if (p == end_ || *p != '"') return false;
    out = std::string_view(start, static_cast<size_t>(p - start));
    p_ = p + 1;
    return true;
  }

  // `{ "key": value, ... }`, each key handed to `member`, which reads its value.
  template <class Member>
  bool Object(Member&& member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string_view key;
      if (!String(key) || !Take(':') || !member(key)) return false;
    } while (Take(','));
    return Take('}');
  }

  template <class Record>
  bool Array(std::vector<Record>& out, const Record& defaults, std::span<const kdxfront::Field> fields, int max) {
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (out.size() == static_cast<size_t>(max)) return false;
      out.push_back(defaults);
      Seen seen;
      if (!Object([&](std::string_view key) { return Field(key, fields, &out.back(), seen); })) return false;
    } while (Take(','));
    return Take(']');
  }

  // Only a string: anything else there is the general reader's to judge.
  bool Skip() {
    std::string_view ignored;
    return String(ignored);
  }

  // An integer as JSON writes it: no fraction, no exponent, no leading zero. Its caller has
  // passed the white space before it.
  bool Number(int64_t& out) {
    const char* q = p_;
    bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    if (q == end_ || *q < '0' || *q > '9') return false;
    if (*q == '0' && q + 1 < end_ && q[1] >= '0' && q[1] <= '9') return false;
    // Nine digits hold every value a record takes, and cannot overflow.
    int64_t n = 0;
    for (int digits = 0; q < end_ && *q >= '0' && *q <= '9'; ++q) {
      if (++digits > 9) return false;
      n = n * 10 + (*q - '0');
    }
    if (q < end_ && (*q == '.' || *q == 'e' || *q == 'E')) return false;
    out = negative ? -n : n;
    p_ = q;
    return true;
  }

  static bool HexPrefixed(std::string_view s) { return s.size() >= 2 && s[0] == '0' && s[1] == 'x'; }

  // A string "0x..." of hexadecimal digits up to hi (a hexadecimal number has no sign).
  static bool Hexadecimal(std::string_view s, int64_t hi, int64_t& out) {
    uint64_t u = 0;
    if (!HexPrefixed(s) || !ParseHex(s.substr(2), u) || u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
    return true;
  }

  // A number, or a string "0x..." of hexadecimal digits, in lo..hi.
  bool Integer(int64_t lo, int64_t hi, int64_t& out) {
    Space();
    if (p_ < end_ && *p_ == '"') {
      std::string_view s;
      return String(s) && Hexadecimal(s, hi, out);
    }
    return Number(out) && out >= lo && out <= hi;
  }

  bool Color(DWORD& out) {
    Space();
    int64_t n = 0;
    if (p_ < end_ && *p_ == '"') {
      std::string_view s;
      if (!String(s)) return false;
      if (HexPrefixed(s)) {
        if (!Hexadecimal(s, 0x00FFFFFF, n)) return false;
        out = static_cast<DWORD>(n);
        return true;
      }
      std::optional<COLORREF> c = ParseColor(std::string(s));
      if (!c) return false;
      out = *c;
      return true;
    }
    if (!Integer(0, 0x00FFFFFF, n)) return false;
    out = static_cast<DWORD>(n);
    return true;
  }

  // A number in lo..hi, or one of the names that `byName` knows.
  bool Named(int64_t lo, int64_t hi, int (*byName)(const std::string&), int64_t& out) {
    Space();
    if (p_ < end_ && *p_ == '"') {
      std::string_view s;
      if (!String(s)) return false;
      if (HexPrefixed(s)) return Hexadecimal(s, hi, out);
      int n = byName(std::string(s));
      if (n < 0) return false;
      out = n;
      return true;
    }
    return Integer(lo, hi, out);
  }

  // UTF-8 in the file, the code page in the record, with room for the NUL: as the JSON reader
  // converts it.
  bool Text(char* out, size_t size) {
    std::string_view s;
    if (!String(s)) return false;
    // ASCII is the code page's first half, byte for byte, and String let no NUL through.
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (s.size() < size && std::all_of(s.begin(), s.end(), ascii)) {
      std::memcpy(out, s.data(), s.size());
      out[s.size()] = '\0';
      return true;
    }
    CodePageText t = ToCodePage(s);
    if (!t.ok || t.bytes.find('\0') != std::string::npos || t.bytes.size() > size - 1) return false;
    std::memcpy(out, t.bytes.c_str(), t.bytes.size() + 1);
    return true;
  }

  bool Brush(char* at) {
    LOGBRUSH b;
    std::memcpy(&b, at, sizeof b);
    bool style = false, color = false, hatch = false;
    bool ok = Object([&](std::string_view key) {
      int64_t n = 0;
      if (key == "style" && !style) {
        style = true;
        if (!Named(0, 2, BrushStyleByName, n)) return false;
        b.lbStyle = static_cast<UINT>(n);
        return true;
      }
      if (key == "color" && !color) {
        color = true;
        DWORD c = 0;  // the record is packed: its field is not bound to a reference
        if (!Color(c)) return false;
        b.lbColor = c;
        return true;
      }
      if (key == "hatch" && !hatch) {
        hatch = true;
        if (!Named(0, 5, HatchByName, n)) return false;
        b.lbHatch = static_cast<int16_t>(n);
        return true;
      }
      return false;
    });
    if (ok) std::memcpy(at, &b, sizeof b);
    return ok;
  }

  // The value of the record's field named `key`, each field at most once.
  bool Field(std::string_view key, std::span<const kdxfront::Field> fields, void* record, Seen& seen) {
    const size_t count = fields.size();
    size_t index = seen.next < count ? seen.next : 0;
    for (size_t tried = 0;; ++tried) {
      if (tried == count) return false;
      const kdxfront::Field& candidate = fields[index];
      if (candidate.nameLength == key.size() && std::memcmp(candidate.name, key.data(), key.size()) == 0) break;
      if (++index == count) index = 0;
    }
    // A record's names are unique, so a field not in files is no other's either.
    if (index >= 128 || !InFile(fields[index])) return false;
    seen.next = index + 1;
    uint64_t bit = uint64_t{1} << (index % 64);
    if (seen.bits[index / 64] & bit) return false;
    seen.bits[index / 64] |= bit;
    const kdxfront::Field& f = fields[index];
    char* at = static_cast<char*>(record) + f.offset;
    switch (f.kind) {
      case FieldKind::Int: {
        int64_t n = 0;
        if (!Integer(-32768, 32767, n)) return false;
        int16_t v = static_cast<int16_t>(n);
        std::memcpy(at, &v, 2);
        return true;
      }
      case FieldKind::Color: {
        DWORD c = 0;
        if (!Color(c)) return false;
        std::memcpy(at, &c, 4);
        return true;
      }
      case FieldKind::Text: return Text(at, f.size);
      case FieldKind::Brush: return Brush(at);
      case FieldKind::Title:
      case FieldKind::Axis: {
        std::span<const kdxfront::Field> nested = f.kind == FieldKind::Title ? TitleFields() : AxisFields();
        Seen nestedSeen;
        return Object([&](std::string_view k) { return Field(k, nested, at, nestedSeen); });
      }
      case FieldKind::Handle:
      case FieldKind::FarPtr: return false;
    }
    return false;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

Chart::Chart(int16_t barCount, int16_t legendCount) {
  header_ = NewHostBlock(sizeof(KDXHDR));
  bars_ = barCount ? NewHostBlock(sizeof(KDXBAR) * static_cast<DWORD>(barCount)) : 0;
  legends_ = legendCount ? NewHostBlock(sizeof(KDXLEGEND) * static_cast<DWORD>(legendCount)) : 0;
  INITKDXHDR(header_);
  KDXHDR& h = hdr();
  h.barCount = barCount;
  h.bars = bars_;
  h.legendCount = legendCount;
  h.legends = legends_;
  for (int16_t i = 0; i < barCount; ++i) INITKDX(FarAdd(bars_, i * static_cast<int32_t>(sizeof(KDXBAR))));
  for (int16_t i = 0; i < legendCount; ++i) INITKDXLEGEND(FarAdd(legends_, i * static_cast<int32_t>(sizeof(KDXLEGEND))));
}

Chart::~Chart() {
  if (CurrentLabels() == &labels) SetCurrentLabels(nullptr);
  // The position block of the last drawing is the host's to free.
  FreeHostBlock(hdr().positions);
  FreeHostBlock(legends_);
  FreeHostBlock(bars_);
  FreeHostBlock(header_);
}

Chart::Chart(const KDXHDR& header, std::span<const KDXBAR> bars, std::span<const KDXLEGEND> legends) {
  const auto barCount = static_cast<int16_t>(bars.size());
  const auto legendCount = static_cast<int16_t>(legends.size());
  header_ = NewHostBlock(sizeof(KDXHDR));
  bars_ = barCount ? NewHostBlock(static_cast<DWORD>(bars.size_bytes())) : 0;
  legends_ = legendCount ? NewHostBlock(static_cast<DWORD>(legends.size_bytes())) : 0;
  KDXHDR& h = hdr();
  h = header;
  h.barCount = barCount;
  h.bars = bars_;
  h.legendCount = legendCount;
  h.legends = legends_;
  if (barCount) std::memcpy(win16::ResolveFar<KDXBAR>(bars_, bars.size()), bars.data(), bars.size_bytes());
  if (legendCount)
    std::memcpy(win16::ResolveFar<KDXLEGEND>(legends_, legends.size()), legends.data(), legends.size_bytes());
}

KDXHDR& Chart::hdr() const { return *win16::ResolveFar<KDXHDR>(header_); }
KDXBAR& Chart::bar(int16_t i) const { return win16::ResolveFar<KDXBAR>(bars_, static_cast<DWORD>(i) + 1)[i]; }
KDXLEGEND& Chart::legend(int16_t i) const {
  return win16::ResolveFar<KDXLEGEND>(legends_, static_cast<DWORD>(i) + 1)[i];
}

std::unique_ptr<Chart> ReadChartDirectly(const std::string& text) { return DirectReader(text).Read(); }

std::unique_ptr<Chart> ParseChart(const std::string& text, const std::string& fileName) {
  if (auto chart = ReadChartDirectly(text)) return chart;
  return ParseChartWithJsonReader(text, fileName);
}

std::unique_ptr<Chart> ParseChartWithJsonReader(const std::string& text, const std::string& fileName) {
  Reader reader(fileName);
  json doc;
  // A well-formed file is parsed once without following the path; any other is parsed again
  // following it, which names the key of what is wrong.
  bool parsed = false;
  if (NestedWithin(reader, text, JsonPath::kMaxDepth)) {
    try {
      doc = json::parse(text);
      parsed = true;
    } catch (const json::exception&) {
    }
  }
  if (!parsed) {
    JsonPath path;
    try {
      doc = json::parse(text, [&](int depth, json::parse_event_t event, json& value) {
        return path.Follow(reader, depth, event, value);
      });
    } catch (const json::exception& e) {
      reader.Fail(path.Key(), "not valid JSON: " + JsonReason(e));
    }
  }
  if (!doc.is_object()) reader.Fail("", "expected an object at the top");
  auto arrayOf = [&](const char* key, int max) -> const json* {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_array()) reader.Fail(key, "expected an array");
    if (it->size() > static_cast<size_t>(max))
      reader.Fail(key, std::to_string(it->size()) + " entries, at most " + std::to_string(max) + " fit one segment");
    return &*it;
  };
  const json* bars = arrayOf("bars", kMaxBars);
  const json* legends = arrayOf("legends", kMaxLegends);
  auto chart = std::make_unique<Chart>(static_cast<int16_t>(bars ? bars->size() : 0),
                                       static_cast<int16_t>(legends ? legends->size() : 0));
  reader.Record(doc, "", HeaderFields(), &chart->hdr());
  for (size_t i = 0; bars && i < bars->size(); ++i)
    reader.Record((*bars)[i], "bars[" + std::to_string(i) + "]", BarFields(), &chart->bar(static_cast<int16_t>(i)));
  for (size_t i = 0; legends && i < legends->size(); ++i)
    reader.Record((*legends)[i], "legends[" + std::to_string(i) + "]", LegendFields(),
                  &chart->legend(static_cast<int16_t>(i)));
  if (auto it = doc.find("labels"); it != doc.end()) reader.Labels(*it, &chart->labels);
  return chart;
}

std::unique_ptr<Chart> LoadChartFile(const std::string& path) {
  std::string text;
  try {
    text = ReadInputFile(path, "chart file");
  } catch (const FileError& e) {
    throw ChartFileError(e.what());
  }
  return ParseChart(text, path);
}

std::string ChartToJson(const Chart& chart, bool all) {
  const KDXHDR& h = chart.hdr();
  Chart defaults(0, 0);
  json out = RecordToJson(&h, HeaderFields(), all ? nullptr : &defaults.hdr());
  out["bars"] = json::array();
  for (int16_t i = 0; i < h.barCount; ++i) out["bars"].push_back(RecordToJson(&chart.bar(i), BarFields()));
  out["legends"] = json::array();
  for (int16_t i = 0; i < h.legendCount; ++i)
    out["legends"].push_back(RecordToJson(&chart.legend(i), LegendFields()));
  for (int axis = 0; axis < 2; ++axis) {
    const AxisLabels& a = chart.labels.axis[axis];
    if (a.Empty()) continue;
    json entry = json::object();
    if (a.decimals) entry["decimals"] = a.decimals;
    if (a.places != a.decimals) entry["places"] = a.places;
    if (a.exponent) entry["exponent"] = a.exponent;
    if (a.time) {
      const TimeScale& t = *a.time;
      json time = json::object();
      time["start"] = FormatTime(t.start, t.start % 86400 ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d");
      if (t.unitsPerMonth) time["unitsPerMonth"] = t.unitsPerMonth;
      else time["secondsPerUnit"] = t.secondsPerUnit;
      time["format"] = t.format;
      time["valueFormat"] = t.valueFormat;
      entry["time"] = time;
    }
    if (!a.texts.empty()) {
      entry["texts"] = json::object();
      for (const auto& [value, text] : a.texts) entry["texts"][std::to_string(value)] = ToUtf8(text.c_str(), text.size());
    }
    out["labels"][axis == 0 ? "axisH" : "axisV"] = entry;
  }
  return out.dump(2) + "\n";
}

void SaveChartFile(const Chart& chart, const std::string& path, const OutputRules& rules, bool all) {
  WriteOutputText(path, ChartToJson(chart, all), rules);
}

}  // namespace kdxfront
