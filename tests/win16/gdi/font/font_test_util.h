// Logical fonts for the font engine's tests.
#pragma once

#include "win16/gdi/font/font_engine.h"

#include <cstdio>

namespace win16::font::test {

inline LOGFONT MakeLogFont(const char* face, int16_t height, int16_t escapement = 0, int16_t weight = 0,
                           BYTE italic = 0, BYTE pitchAndFamily = 0) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return lf;
}

// -MulDiv(points, dpi, 72), the character height KDX asks for.
inline int16_t CharHeight(int points, int dpi) { return static_cast<int16_t>(-((points * dpi + 36) / 72)); }

}  // namespace win16::font::test
