// The dialog font: made once per dialog through GDI, measured for the dialog base units and
// for label widths, and used to draw labels.
#include "win16/user/window.h"

#include "win16_gdi.h"

#include <sstream>

namespace win16::user {

// Windows 3.1 makes a dialog's own font bold, as its System font is.
HFONT CreateDialogFont(const std::string& face, int16_t points) {
  HDC screen = GetDC(0);
  // The 36 rounds the division by 72 to the nearest pixel: 8 points at 96 dots per inch give (768
  // + 36) / 72 = 11. The sign is negative because GDI then takes the value as character height,
  // not cell height.
  int16_t height = static_cast<int16_t>(-((int32_t(points) * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72));
  ReleaseDC(0, screen);
  return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face.c_str());
}

// The base units are the font's average character width and its height, as Windows 3.1 takes
// them from the text metrics.
bool MeasureBaseUnits(HFONT font, int16_t* x, int16_t* y) {
  HDC screen = GetDC(0);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRIC tm{};
  // The result is kept in a flag so that the old font and the DC are given back on failure too; *x
  // and *y are then left untouched.
  bool ok = GetTextMetrics(screen, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0;
  SelectObject(screen, old);
  ReleaseDC(0, screen);
  if (!ok) return false;
  *x = tm.tmAveCharWidth;
  *y = tm.tmHeight;
  return true;
}

// Drops the & marks: "Save && E&xit" becomes "Save & Exit" with *underlined 8. A lone & at the
// very end stays as text, and -1 means no letter is marked.
std::string VisibleLabel(const std::string& text, int* underlined) {
  std::string out;
  if (underlined) *underlined = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      // Taken before the push, so the index counts visible characters; only the first mark is
      // kept.
      if (text[i] != '&' && underlined && *underlined < 0) *underlined = static_cast<int>(out.size());
    }
    out.push_back(text[i]);
  }
  return out;
}

int16_t LabelWidth(const Window& dialog, const std::string& text, bool prefix) {
  std::string shown = prefix ? VisibleLabel(text, nullptr) : text;
  // Without a font the width is estimated from the base unit and capped at the largest int16_t.
  if (!dialog.font) return static_cast<int16_t>(std::min<size_t>(shown.size() * dialog.baseX, 0x7FFF));
  HDC screen = GetDC(0);
  HGDIOBJ old = SelectObject(screen, dialog.font);
  int16_t width = 0;
  std::istringstream lines(shown);
  // The widest line decides; the low word of the extent is its width.
  for (std::string line; std::getline(lines, line);)
    width = std::max<int16_t>(width, static_cast<int16_t>(LOWORD(GetTextExtent(screen, line.c_str(),
                                                                              static_cast<int16_t>(line.size())))));
  SelectObject(screen, old);
  ReleaseDC(0, screen);
  return width;
}

void DrawLabel(HDC dc, const Window& dialog, const std::string& text, COLORREF color, int32_t x, int32_t y,
               bool prefix) {
  if (!dialog.font || text.empty()) return;
  int underlined = -1;
  std::string shown = prefix ? VisibleLabel(text, &underlined) : text;
  HGDIOBJ old = SelectObject(dc, dialog.font);
  int16_t oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, color);
  std::istringstream lines(shown);
  int32_t lineY = y;
  size_t lineStart = 0;
  for (std::string line; std::getline(lines, line); lineY += dialog.baseY) {
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(lineY), line.c_str(), static_cast<int16_t>(line.size()));
    // The index counts over the whole text, so it is made relative to the line. In "ab\ncd" with
    // index 4, the second line starts at 3 and the mark is at 1.
    if (underlined >= 0 && static_cast<size_t>(underlined) >= lineStart &&
        static_cast<size_t>(underlined) < lineStart + line.size()) {
      size_t at = static_cast<size_t>(underlined) - lineStart;
      // The extents of the text before and through the marked letter give the two ends of its
      // underline.
      int16_t left = static_cast<int16_t>(LOWORD(GetTextExtent(dc, line.c_str(), static_cast<int16_t>(at))));
      int16_t right = static_cast<int16_t>(LOWORD(GetTextExtent(dc, line.c_str(), static_cast<int16_t>(at + 1))));
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      HPEN pen = CreatePen(PS_SOLID, 1, color);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      int16_t underY = static_cast<int16_t>(lineY + tm.tmAscent + 1);
      MoveTo(dc, static_cast<int16_t>(x + left), underY);
      LineTo(dc, static_cast<int16_t>(x + right), underY);
      // The pen must be out of the DC before it is deleted.
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
    // The extra 1 is the newline that getline removed.
    lineStart += line.size() + 1;
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

}  // namespace win16::user
