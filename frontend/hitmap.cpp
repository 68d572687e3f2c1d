// Hit maps written from a drawing's position block and read back into one for LOCATEKDX.
#include "frontend/hitmap.h"

#include "frontend/errors.h"
#include "frontend/host.h"

#include "win16_layer.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace kdxfront {
namespace {

// Converts a drawing's position block to JSON and back, and finds the bar under a point from the
// entries read back. HitMapJson adds the frame's origin to the coordinates, and ReadHitMap leaves
// them so, which means that a lookup takes its point in the picture's coordinates. Reading checks
// the document first and then each entry, and faults are thrown as input errors that name the
// file. LocateInEntries does no geometry itself: it rebuilds a header and block in global memory
// and asks LOCATEKDX.
const char* ShapeName(uint8_t shape) {
  switch (shape) {
    case KDXPOS_POLYGON: return "polygon";
    case KDXPOS_ELLIPSE: return "ellipse";
    case KDXPOS_RECTANGLE: return "rectangle";
    default: return nullptr;
  }
}

// Never returns, so the checks that call it need no else branch. A message reads like "map.json:
// entries[2].bar: not a whole number".
[[noreturn]] void Bad(const std::string& name, const std::string& where, const std::string& what) {
  throw Error(ErrorKind::Input, name + ": " + where + ": " + what);
}

int16_t Int16(const nlohmann::json& v, const std::string& name, const std::string& where) {
  if (!v.is_number_integer()) Bad(name, where, "not a whole number");
  // Read as 64 bits so that the range test sees the number before it is narrowed: 40000 is refused
  // here, while a direct cast would make it -25536. A value written as 3.0 has already failed,
  // since the parser stores it as floating point.
  int64_t n = v.get<int64_t>();
  if (n < -32768 || n > 32767) Bad(name, where, std::to_string(n) + " is outside -32768..32767");
  return static_cast<int16_t>(n);
}

// One entry of the file as the 21 bytes of a KDXPOS.
KDXPOS EntryOf(const nlohmann::json& e, const std::string& name, const std::string& where) {
  if (!e.is_object()) Bad(name, where, "not an object");
  // Zeroed first, so geometry that a shape does not fill stays 0: a polygon of three points sets
  // indexes 0 to 5 and leaves 6 and 7.
  KDXPOS pos{};
  // Presence is tested before indexing, because a const JSON object may not be indexed by a key it
  // lacks.
  if (!e.contains("bar")) Bad(name, where, "no \"bar\"");
  pos.id = Int16(e["bar"], name, where + ".bar");
  if (!e.contains("shape") || !e["shape"].is_string()) Bad(name, where, "no \"shape\" (polygon, ellipse or rectangle)");
  const std::string shape = e["shape"].get<std::string>();
  if (shape == "polygon") {
    pos.shape = KDXPOS_POLYGON;
    // A missing key becomes a JSON null, which fails the array test below, so absent and malformed
    // points give the same message. The reference keeps the temporary alive.
    const nlohmann::json& points = e.contains("points") ? e["points"] : nlohmann::json();
    if (!points.is_array() || points.empty() || points.size() > 4)
      Bad(name, where + ".points", "a polygon has 1 to 4 points as [x, y]");
    pos.pointCount = static_cast<int16_t>(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
      const std::string at = where + ".points[" + std::to_string(k) + "]";
      if (!points[k].is_array() || points[k].size() != 2) Bad(name, at, "a point is [x, y]");
      pos.geometry[2 * k] = Int16(points[k][0], name, at);
      pos.geometry[2 * k + 1] = Int16(points[k][1], name, at);
    }
    return pos;
  }
  // Only the first 20 bytes of an unknown shape are quoted, which keeps the message short.
  if (shape != "ellipse" && shape != "rectangle")
    Bad(name, where + ".shape", "'" + shape.substr(0, 20) + "' is not polygon, ellipse or rectangle");
  pos.shape = shape == "ellipse" ? KDXPOS_ELLIPSE : KDXPOS_RECTANGLE;
  const nlohmann::json& box = e.contains("box") ? e["box"] : nlohmann::json();
  if (!box.is_array() || box.size() != 4) Bad(name, where + ".box", "a box is [left, top, right, bottom]");
  for (size_t k = 0; k < 4; ++k) pos.geometry[k] = Int16(box[k], name, where + ".box");
  return pos;
}

}  // namespace

std::string HitMapJson(const KDXHDR& h, const HitMapFrame& frame) {
  // Format and units go in unescaped, so they must hold no quotes, backslashes or control
  // characters.
  std::string out = "{\"kdxHitMap\":1,\"format\":\"" + frame.format + "\",\"units\":\"" + frame.units +
                    "\",\"width\":" + std::to_string(frame.width) + ",\"height\":" + std::to_string(frame.height) +
                    ",\"entries\":[";
  // Without a block the count is taken as 0, and the result is still a complete document with no
  // entries.
  const int count = h.positions ? h.positionCount : 0;
  const KDXPOS* entries =
      count > 0 ? win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(count)) : nullptr;
  // The index cannot decide the comma, since skipped entries may come first.
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const KDXPOS& e = entries[i];
    const char* shape = ShapeName(e.shape);
    if (!shape) continue;  // LOCATEKDX skips it too
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"bar\":" + std::to_string(e.id) + ",\"shape\":\"" + shape + "\",";
    if (e.shape == KDXPOS_POLYGON) {
      out += "\"points\":[";
      // At most four points are written whatever the count says, the same limit EntryOf applies.
      for (int k = 0; k < e.pointCount && k < 4; ++k)
        out += std::string(k ? "," : "") + "[" + std::to_string(e.geometry[2 * k] + frame.originX) + "," +
               std::to_string(e.geometry[2 * k + 1] + frame.originY) + "]";
      out += "]}";
    } else {
      out += "\"box\":[" + std::to_string(e.geometry[0] + frame.originX) + "," + std::to_string(e.geometry[1] + frame.originY) +
             "," + std::to_string(e.geometry[2] + frame.originX) + "," + std::to_string(e.geometry[3] + frame.originY) + "]}";
    }
  }
  out += "\n]}\n";
  return out;
}

std::vector<KDXPOS> ReadHitMap(const std::string& text, const std::string& name) {
  // With exceptions off, a syntax error gives a discarded value, so the error thrown next can name
  // the file.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw Error(ErrorKind::Input, name + ": not a hit map (a JSON object)");
  if (!doc.contains("kdxHitMap") || doc["kdxHitMap"] != 1)
    throw Error(ErrorKind::Input, name + ": not a hit map of this version (\"kdxHitMap\": 1)");
  if (!doc.contains("entries") || !doc["entries"].is_array()) Bad(name, "entries", "not an array");
  const nlohmann::json& list = doc["entries"];
  if (list.size() > static_cast<size_t>(kMaxHitMapEntries))
    Bad(name, "entries", std::to_string(list.size()) + " entries, more than the " + std::to_string(kMaxHitMapEntries) +
                             " a drawing records");
  std::vector<KDXPOS> entries;
  for (size_t i = 0; i < list.size(); ++i) entries.push_back(EntryOf(list[i], name, "entries[" + std::to_string(i) + "]"));
  return entries;
}

int16_t LocateInEntries(const std::vector<KDXPOS>& entries, int16_t x, int16_t y) {
  if (entries.empty()) return -1;
  // The block and the header in global memory, as a host hands them to LOCATEKDX.
  const auto bytes = static_cast<DWORD>(entries.size() * sizeof(KDXPOS));
  FARPTR header = NewHostBlock(sizeof(KDXHDR)), block = 0;
  // Far pointers free nothing by themselves, so the header must be released by hand if the second
  // allocation throws.
  try {
    block = NewHostBlock(bytes);
  } catch (...) {
    FreeHostBlock(header);
    throw;
  }
  std::memcpy(win16::ResolveFar<KDXPOS>(block, static_cast<DWORD>(entries.size())), entries.data(), bytes);
  KDXHDR& h = *win16::ResolveFar<KDXHDR>(header);
  // The position fields are set after INITKDXHDR, so nothing it writes can replace them.
  INITKDXHDR(header);
  h.positions = block;
  // The count is a 16-bit field, so callers must pass no more than 32767 entries.
  h.positionCount = static_cast<int16_t>(entries.size());
  int16_t found = LOCATEKDX(header, x, y);
  FreeHostBlock(block);
  FreeHostBlock(header);
  return found;
}

}  // namespace kdxfront
