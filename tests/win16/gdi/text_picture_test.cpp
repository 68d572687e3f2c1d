// Writes gdi_text.png into the folder KDX_PICTURES names: the chart's label, title, subtitle and
// axis-title fonts upright and at 900, on a TrueType and a raster face, opaque and transparent,
// all through TextOut. A red dot marks each reference point.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace win16::test {
namespace {

struct Role {
  const char* name;
  const char* face;  // the TrueType face; the raster column uses "System"
  int16_t points;
};
constexpr Role kRoles[] = {
    {"Label 10 pt", "Arial", 10}, {"Title 18 pt", "Arial Bold", 18}, {"Subtitle 14 pt", "Arial Italic", 14},
    {"Axis title 12 pt", "Arial", 12}};

void Mark(HDC dc, int16_t x, int16_t y) {
  for (int16_t d = -1; d <= 1; ++d) {
    SetPixel(dc, static_cast<int16_t>(x + d), y, RGB(255, 0, 0));
    SetPixel(dc, x, static_cast<int16_t>(y + d), RGB(255, 0, 0));
  }
}

void Draw(HDC dc, const char* face, int16_t points, int16_t escapement, bool opaque, int16_t x, int16_t y,
          const char* text) {
  int16_t height = static_cast<int16_t>(-(points * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  HFONT font = CreateFont(height, 0, escapement, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, face);
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
  TextOut(dc, x, y, text, static_cast<int16_t>(std::strlen(text)));
  SelectObject(dc, previous);
  DeleteObject(font);
  Mark(dc, x, y);
}

TEST(Picture, ChartFontsThroughTextOut) {
  const char* folder = std::getenv("KDX_PICTURES");
  if (!folder) GTEST_SKIP() << "set KDX_PICTURES to a folder to write gdi_text.png";
  Canvas canvas(760, 560, RGB(255, 255, 255));
  HDC dc = canvas.dc();
  SetTextColor(dc, RGB(0, 0, 128));
  SetBkColor(dc, RGB(255, 255, 160));
  int16_t y = 10;
  for (const Role& role : kRoles) {
    Draw(dc, role.face, role.points, 0, true, 10, y, role.name);
    Draw(dc, role.face, role.points, 0, false, 200, y, role.name);
    Draw(dc, "System", role.points, 0, true, 390, y, role.name);
    Draw(dc, "System", role.points, 0, false, 570, y, role.name);
    y = static_cast<int16_t>(y + role.points * 2 + 10);
  }
  // Rotated: TrueType rises from its point; the raster face cannot turn and draws upright.
  int16_t x = 20;
  for (const Role& role : kRoles) {
    Draw(dc, role.face, role.points, 900, true, x, 540, role.name);
    Draw(dc, role.face, role.points, 900, false, static_cast<int16_t>(x + 40), 540, role.name);
    x = static_cast<int16_t>(x + 100);
  }
  Draw(dc, "System", 10, 900, true, 440, 540, "System 900");
  Draw(dc, "System", 10, 900, false, 600, 540, "System 900");
  std::filesystem::create_directories(folder);
  std::string error;
  EXPECT_TRUE(WriteBitmapPng(canvas.bitmap(), std::string(folder) + "/gdi_text.png", &error)) << error;
}

}  // namespace
}  // namespace win16::test
