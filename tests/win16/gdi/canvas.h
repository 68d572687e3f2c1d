// A memory DC on a colour bitmap for GDI tests, and pixel pictures to compare against.
#pragma once

#include "win16.h"
#include "win16_gdi_layer.h"

#include <string>
#include <vector>

namespace win16::test {

class Canvas {
 public:
  Canvas(int16_t width, int16_t height, COLORREF fill = RGB(255, 255, 255)) : width_(width), height_(height) {
    HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    previous_ = SelectObject(dc_, bitmap_);
    Clear(fill);
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  Pixels pixels() const { return GetBitmapPixels(bitmap_); }

  void Clear(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }

  // One character per pixel: '#' for `ink`, '.' for anything else; rows joined by '\n'.
  std::string Picture(COLORREF ink = RGB(0, 0, 0)) const { return Draw(pixels(), ink); }

  static std::string Draw(const Pixels& p, COLORREF ink) {
    std::string out;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) out += p.at(x, y) == ink ? '#' : '.';
      out += '\n';
    }
    return out;
  }

  int Count(COLORREF ink) const {
    int n = 0;
    for (COLORREF c : pixels().data) n += c == ink;
    return n;
  }

 private:
  int16_t width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// Lines of a picture, written as rows in a table, joined with '\n'.
inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* row : rows) (out += row) += '\n';
  return out;
}

}  // namespace win16::test
