// A picture of KDX's fonts, upright and at escapement 900, on a raster and a TrueType face.
// Written only when KDX_PICTURES names a folder, so a test run leaves no files behind.
#include "tests/win16/gdi/font/font_test_util.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win16::font {
namespace {

using test::CharHeight;
using test::MakeLogFont;

// The layer's own PNG writer takes COLORREF pixels.
win16::Pixels AsPixels(const RgbImage& image) {
  win16::Pixels p;
  p.width = static_cast<int16_t>(image.width);
  p.height = static_cast<int16_t>(image.height);
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3)
    p.data.push_back(RGB(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]));
  return p;
}

struct Sample {
  const char* role;
  const char* face;
  int points;
};

// The reference point in red, so the text's anchor shows.
void MarkPoint(RgbImage& image, int32_t x, int32_t y) {
  DeviceQuad dot;
  dot.bounds = {x - 1, y - 1, x + 2, y + 2};
  dot.corner[0] = {x - 1, y - 1};
  dot.corner[1] = {x + 2, y - 1};
  dot.corner[2] = {x + 2, y + 2};
  dot.corner[3] = {x - 1, y + 2};
  FillQuad(image, dot, RGB(220, 0, 0));
}

void Draw(RgbImage& image, const LOGFONT& lf, const char* text, int32_t x, int32_t y, bool opaque) {
  const RealizedFont* font = RealizeFont(lf, 96, 96);
  TextRun run;
  LayoutText(*font, text, std::strlen(text), x, y, run);
  if (opaque) FillQuad(image, run.cell, RGB(255, 236, 160));
  DrawTextRun(image, run, RGB(0, 0, 96));
  MarkPoint(image, x, y);
}

TEST(FontPicture, ChartFontsUprightAndRotated) {
  const char* folder = std::getenv("KDX_PICTURES");
  if (!folder || !*folder) GTEST_SKIP() << "set KDX_PICTURES to a folder to write the picture";
  const Sample samples[] = {
      {"Label 10 pt", "Arial", 10},          {"Axis title 12 pt", "Arial", 12},
      {"Title 18 pt", "Arial Bold", 18},     {"Subtitle 14 pt", "Arial Italic", 14},
      {"Label 10 pt", "System", 10},         {"Axis title 12 pt", "System", 12},
      {"Title 18 pt", "System", 18},         {"Subtitle 14 pt", "System", 14},
  };
  RgbImage image{900, 560, std::vector<uint8_t>(900 * 560 * 3, 255)};
  int32_t y = 12;
  int32_t columnX = 600;
  int32_t refusedY = 330;
  for (const Sample& s : samples) {
    LOGFONT lf = MakeLogFont(s.face, CharHeight(s.points, 96));
    std::string text = std::string(s.face) + " - " + s.role + " - Sales 1994 (gjpqy)";
    bool opaque = (&s - samples) % 2 == 1;
    Draw(image, lf, text.c_str(), 12, y, opaque);
    y += RealizeFont(lf, 96, 96)->metrics.tmHeight + 12;
    lf.lfEscapement = 900;
    const RealizedFont* rotated = RealizeFont(lf, 96, 96);
    if (rotated->rotationRefused) {
      // A raster face asked for 900 draws upright, as in Windows.
      std::string refused = std::string(s.role) + " at 900: upright";
      Draw(image, lf, refused.c_str(), 12, refusedY, opaque);
      refusedY += rotated->metrics.tmHeight + 10;
      continue;
    }
    Draw(image, lf, s.role, columnX, 540, opaque);
    columnX += rotated->metrics.tmHeight + 24;
  }
  LOGFONT slanted = MakeLogFont("Arial", CharHeight(12, 96), 450);
  Draw(image, slanted, "Arial 12 pt at 450", 380, 540, true);
  std::string path = std::string(folder) + "/font_engine.png";
  ASSERT_TRUE(win16::WritePng(AsPixels(image), path)) << "cannot write " << path;
}

}  // namespace
}  // namespace win16::font
