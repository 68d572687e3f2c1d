// Writes the resource table as arrays of bytes, one per resource.
#include "tools/rc/emit.h"

#include <cstdio>
#include <sstream>

namespace rc {

namespace {

// Turns compiled resources into C++ source text: one byte array for each resource, then a table
// whose rows point at those arrays, then the count. Arrays and rows are tied together by the
// resource's index k, so both loops must walk the list in the same order.
std::string Hex(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

// Resource names are identifiers or quoted words; escape anything a C++ string would misread.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // An octal escape ends after three digits, so a following digit is not absorbed: byte 0x0A
      // and then "1" gives \0121, read back as two characters.
      char text[8];
      std::snprintf(text, sizeof text, "\\%03o", c);
      out += text;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string EmitResourceTable(const std::vector<Resource>& resources, const std::string& scriptName) {
  std::ostringstream out;
  out << "// Compiled by kdxrc from " << scriptName << "; edit the script, not this file.\n"
      << "#include \"render/resources.h\"\n\n"
      << "namespace {\n\n";
  for (size_t k = 0; k < resources.size(); ++k) {
    const Resource& r = resources[k];
    // C++ has no zero-length arrays, so an empty resource gets one zero byte while its table row
    // still says size 0.
    out << "const BYTE kResource" << k << "[" << (r.data.empty() ? 1 : r.data.size()) << "] = {";
    for (size_t b = 0; b < r.data.size(); ++b) {
      out << (b % 16 == 0 ? "\n    " : " ") << Hex(r.data[b]) << ",";
    }
    out << "\n};\n\n";
  }
  out << "}  // namespace\n\n";
  out << "const win16::ResourceEntry kKdxResources[" << (resources.empty() ? 1 : resources.size())
      << "] = {\n";
  for (size_t k = 0; k < resources.size(); ++k) {
    const Resource& r = resources[k];
    // A nonzero id identifies the resource and the name is null; with id 0 the quoted name is
    // written.
    out << "    {" << r.type << ", " << r.id << ", " << (r.id ? std::string("nullptr") : Quoted(r.name))
        << ", kResource" << k << ", " << r.data.size() << "},\n";
  }
  out << "};\n"
      << "const size_t kKdxResourceCount = " << resources.size() << ";\n";
  return out.str();
}

}  // namespace rc
