// Colour names are the 16 colours of the VGA palette, as most colour pickers name them.
#include "frontend/colors.h"

#include <cctype>
#include <cstdio>

namespace kdxfront {
namespace {

struct Named {
  const char* name;
  COLORREF color;
};

const Named kVga[] = {
    {"black", RGB(0, 0, 0)},         {"maroon", RGB(128, 0, 0)},    {"green", RGB(0, 128, 0)},
    {"olive", RGB(128, 128, 0)},     {"navy", RGB(0, 0, 128)},      {"purple", RGB(128, 0, 128)},
    {"teal", RGB(0, 128, 128)},      {"silver", RGB(192, 192, 192)}, {"gray", RGB(128, 128, 128)},
    {"red", RGB(255, 0, 0)},         {"lime", RGB(0, 255, 0)},      {"yellow", RGB(255, 255, 0)},
    {"blue", RGB(0, 0, 255)},        {"fuchsia", RGB(255, 0, 255)}, {"aqua", RGB(0, 255, 255)},
    {"white", RGB(255, 255, 255)},
};

// Other spellings people use for the same 16.
const Named kAliases[] = {
    {"grey", RGB(128, 128, 128)}, {"darkgray", RGB(128, 128, 128)}, {"darkgrey", RGB(128, 128, 128)},
    {"lightgray", RGB(192, 192, 192)}, {"lightgrey", RGB(192, 192, 192)}, {"magenta", RGB(255, 0, 255)},
    {"cyan", RGB(0, 255, 255)},
};

const char* kStyles[] = {"solid", "hollow", "hatched"};  // BS_SOLID 0, BS_HOLLOW 1, BS_HATCHED 2
const char* kHatches[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};

std::string Lower(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<uint32_t> Hex(const std::string& digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return v;
}

}  // namespace

std::optional<COLORREF> ParseColor(int64_t number) {
  if (number < 0 || number > 0x00FFFFFF) return std::nullopt;
  return static_cast<COLORREF>(number);
}

std::optional<COLORREF> ParseColor(const std::string& text) {
  if (text.size() == 7 && text[0] == '#') {
    auto v = Hex(text.substr(1));
    if (!v) return std::nullopt;
    return RGB((*v >> 16) & 0xFF, (*v >> 8) & 0xFF, *v & 0xFF);
  }
  if (text.size() == 4 && text[0] == '#') {
    auto v = Hex(text.substr(1));
    if (!v) return std::nullopt;
    auto twice = [](uint32_t d) { return static_cast<BYTE>(d * 17); };
    return RGB(twice((*v >> 8) & 0xF), twice((*v >> 4) & 0xF), twice(*v & 0xF));
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    auto v = Hex(text.substr(2));
    if (!v) return std::nullopt;
    return ParseColor(static_cast<int64_t>(*v));
  }
  const std::string name = Lower(text);
  for (const Named& n : kVga)
    if (name == n.name) return n.color;
  for (const Named& n : kAliases)
    if (name == n.name) return n.color;
  return std::nullopt;
}

std::string FormatColor(COLORREF color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
  return buf;
}

std::string ColorNames() {
  std::string out;
  for (const Named& n : kVga) out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

int BrushStyleByName(const std::string& name) {
  for (int i = 0; i < 3; ++i)
    if (Lower(name) == kStyles[i]) return i;
  return -1;
}

int HatchByName(const std::string& name) {
  for (int i = 0; i < 6; ++i)
    if (Lower(name) == kHatches[i]) return i;
  return -1;
}

}  // namespace kdxfront
