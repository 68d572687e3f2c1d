// The vector printer's pages against the 300-dpi raster printer's: the same calls, in units of
// one raster dot, drawn on both; each vector page is drawn by an independent reader at 300 dpi,
// the PDF by poppler (pdftocairo, whose smoothing of round joins and of an image's edges is the
// SVG reader's, so both are held to the same dots), the SVG by rsvg-convert.
#include "tests/win16/gdi/canvas.h"

#include "tests/support/png_read.h"

#include "win16/gdi/gdi.h"
#include "win16/gdi/vector/vector_device.h"

#include "win16.h"
#include "win16_gdi_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>  // getpid

namespace win16::test {
namespace {

// 20 mm is 20 / 25.4 * 300 = 236.2 dots. The tests hold coordinates that depend on it, such as the
// 236 that ends the pen test's row and column and the 118 that centres a text, so a change here
// must reach those too.
constexpr int16_t kPageMm = 20;  // 236 dots square

using Scene = std::function<void(HDC)>;

// The raster picture is the reference, and the other two are cut to its size. Vectors() hands out
// pointers into this object, so a Pages must outlive the loop over them.
struct Pages {
  Pixels raster, pdf, svg;
  // Both vector pictures, named for a trace.
  std::vector<std::pair<const char*, const Pixels*>> Vectors() const { return {{"pdf", &pdf}, {"svg", &svg}}; }
};

// The scene on a PDF or SVG page, as pdftocairo or rsvg-convert draws the file at 300 dpi, cut
// to the raster page.
Pixels VectorPicture(bool pdf, const Scene& scene, int16_t width, int16_t height,
                     const VectorPrinterSettings& paper = VectorPrinterSettings{kPageMm, kPageMm}) {
  // The process id keeps test processes running side by side from overwriting each other's files;
  // within one process the names are used again, which works because each call removes its files.
  std::string dir = testing::TempDir(), name = dir + "vector_picture_" + std::to_string(getpid());
  const std::string file = name + (pdf ? ".pdf" : ".svg");
  // The settings are global and count when the DC is created, so they go back to the defaults
  // right after CreateDC and cannot leak into a later test.
  SetVectorPrinter(paper);
  HDC dc = CreateDC(pdf ? "PDF" : "SVG", "KDX", file.c_str(), nullptr);
  SetVectorPrinter(VectorPrinterSettings{});
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  EXPECT_GT(StartDoc(dc, &info), 0);
  EXPECT_GT(StartPage(dc), 0);
  // Makes one logical unit one raster dot: 720 / 300 = 2.4 device units, so x = 10 lands at 24/720
  // inch, which is dot 10 at 300 dpi. The mode comes first because GDI ignores the extents in a
  // fixed mapping mode such as MM_TEXT.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 300, 300);
  SetViewportExt(dc, 720, 720);
  scene(dc);
  EXPECT_GT(EndPage(dc), 0);
  // The document must be ended and the DC gone before the reader runs, so that it opens a finished
  // file.
  EndDoc(dc);
  DeleteDC(dc);
  // Both commands end up writing name.png: pdftocairo adds the extension itself, while
  // rsvg-convert takes the whole name. An SVG has no paper of its own, so -b white supplies the
  // white that the scenes' colour lists count on.
  std::string command = pdf ? "pdftocairo -r 300 -png -singlefile " + file + " " + name
                            : "rsvg-convert --dpi-x 300 --dpi-y 300 -b white -o " + name + ".png " + file;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Pixels drawn = ::test::ReadPng(name + ".png"), out;
  std::remove(file.c_str());
  std::remove((name + ".png").c_str());
  // A drawing smaller than the raster page comes back without pixels, and the width assertion in
  // the comparing tests then stops them before they read any. A larger one just loses its extra
  // columns and rows.
  if (drawn.width < width || drawn.height < height) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.data.push_back(drawn.at(x, y));
  return out;
}

// Runs the scene three times, each on a fresh DC, so a scene must create its own objects and carry
// no state from one run to the next. The raster page goes first because its size decides how the
// vector pictures are cut.
Pages DrawBoth(const Scene& scene) {
  Pages pages;
  SetPrinter(PrinterSettings{300, kPageMm, kPageMm});
  HDC raster = CreateDC("PSCRIPT", "Printer", "unused.png", nullptr);
  scene(raster);
  // The pixels are taken from the live DC, so this has to come before DeleteDC. No document is
  // started on this printer.
  pages.raster = GetDCPixels(raster);
  DeleteDC(raster);
  SetPrinter(PrinterSettings{});

  pages.pdf = VectorPicture(true, scene, pages.raster.width, pages.raster.height);
  pages.svg = VectorPicture(false, scene, pages.raster.width, pages.raster.height);
  return pages;
}

// Antialiased edges count as the colour of the scene they are closest to.
int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}
// True if no other colour of the scene is strictly closer, so a tie counts for both. With black
// and white, grey 127 is 381 from black and 384 from white and counts as black; grey 128 counts as
// white. Any colour gets matched to something, so the list must name each colour that occurs in
// the area looked at.
bool Near(COLORREF a, COLORREF ink, const std::vector<COLORREF>& scene) {
  for (COLORREF other : scene)
    if (other != ink && Distance(a, other) < Distance(a, ink)) return false;
  return true;
}

// One text line per row of dots, so a failed comparison prints both shapes. Right and bottom are
// exclusive here, unlike in Bounds below.
std::string Picture(const Pixels& p, COLORREF ink, const std::vector<COLORREF>& scene, int left, int top, int right,
                    int bottom) {
  std::string out;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) out += Near(p.at(x, y), ink, scene) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Right and bottom are the last dots with ink, not one past them. Without ink, right and bottom
// stay -1.
struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Bounds InkBounds(const Pixels& p, COLORREF ink, const std::vector<COLORREF>& scene) {
  Bounds b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (Near(p.at(x, y), ink, scene)) b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
  return b;
}

void Fill(HDC dc, COLORREF color, RECT r) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

TEST(VectorPicture, HatchesLieOnTheRasterPrintersDots) {
  const COLORREF orange = RGB(255, 128, 0), blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
  const char* names[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
  // The hatch constants run from 0 to 5 in the order of the names, so the value serves as the
  // index.
  for (int16_t hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    for (int16_t mode : {OPAQUE, TRANSPARENT}) {
      SCOPED_TRACE(std::string(names[hatch]) + (mode == OPAQUE ? " opaque" : " transparent"));
      Pages pages = DrawBoth([&](HDC dc) {
        Fill(dc, orange, RECT{0, 0, 120, 120});
        SetBkMode(dc, mode);
        SetBkColor(dc, yellow);
        HBRUSH brush = CreateHatchBrush(hatch, blue);
        RECT box{13, 21, 101, 93};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
      });
      // Between the hatch lines an opaque brush paints the background colour, and a transparent
      // one lets the orange below show through.
      COLORREF gap = mode == OPAQUE ? yellow : orange;
      std::vector<COLORREF> scene{blue, gap};
      for (auto [name, vector] : pages.Vectors()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(vector->width, pages.raster.width);
        // The window lies 3 dots inside the box on each side (13 + 3 = 16, 101 - 3 = 98), so
        // smoothed box edges and the orange around it stay out of a comparison that knows only two
        // colours.
        EXPECT_EQ(Picture(*vector, blue, scene, 16, 24, 98, 90), Picture(pages.raster, blue, scene, 16, 24, 98, 90));
      }
    }
  }
}

TEST(VectorPicture, PenStylesHaveTheRasterPensDashes) {
  const COLORREF ink = RGB(200, 0, 0), gray = RGB(0, 128, 128);
  const char* names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot"};
  for (int16_t style = PS_SOLID; style <= PS_DASHDOTDOT; ++style) {
    for (int16_t mode : {TRANSPARENT, OPAQUE}) {
      SCOPED_TRACE(std::string(names[style]) + (mode == OPAQUE ? " opaque" : " transparent"));
      Pages pages = DrawBoth([&](HDC dc) {
        SetBkMode(dc, mode);
        SetBkColor(dc, gray);
        // GDI does not scale a width of 0 with the mapping, whereas a width of 1 would become 2.4
        // device units on the vector page.
        HPEN pen = CreatePen(style, 0, ink);
        HGDIOBJ old = SelectObject(dc, pen);
        // One polyline with a corner, so the comparison also covers how the dashes carry on from
        // the row into the column.
        POINT corner[3] = {{10, 20}, {200, 20}, {200, 150}};
        Polyline(dc, corner, 3);
        // LineTo leaves out its end point, so going from 30 to 31 inks dot 30 alone.
        MoveTo(dc, 30, 200);
        LineTo(dc, 31, 200);  // one dot
        SelectObject(dc, old);
        DeleteObject(pen);
      });
      std::vector<COLORREF> scene{ink, gray, RGB(255, 255, 255)};
      for (auto [name, vector] : pages.Vectors()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(vector->width, pages.raster.width);
        // Row 20 and column 200 are compared as strips one dot wide. Gray shows only in the gaps
        // of an opaque pen; with a transparent one both pictures must be free of it.
        for (COLORREF c : {ink, gray}) {
          EXPECT_EQ(Picture(*vector, c, scene, 0, 20, 236, 21), Picture(pages.raster, c, scene, 0, 20, 236, 21));
          EXPECT_EQ(Picture(*vector, c, scene, 200, 0, 201, 236), Picture(pages.raster, c, scene, 200, 0, 201, 236));
        }
        EXPECT_EQ(Picture(*vector, ink, scene, 25, 195, 40, 205), Picture(pages.raster, ink, scene, 25, 195, 40, 205));
      }
    }
  }
}

TEST(VectorPicture, ShapesFillAndOutlineTheRasterPrintersDots) {
  const COLORREF fill = RGB(0, 160, 0), edge = RGB(0, 0, 0);
  struct Case {
    const char* name;
    Scene scene;
  };
  // Rectangle leaves out its right and bottom coordinates, so 61 puts the right edge on dot 60,
  // while a polygon's outline runs through its corner points themselves.
  const Case cases[] = {
      {"rectangle", [](HDC dc) { Rectangle(dc, 10, 12, 61, 40); }},
      {"rectangle without a pen",
       [](HDC dc) {
         // The pen is not put back, which is harmless because the DC serves this one scene and a
         // stock object is not deleted.
         SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 10, 12, 61, 40);
       }},
      {"polygon",
       [](HDC dc) {
         POINT square[4] = {{10, 12}, {60, 12}, {60, 40}, {10, 40}};
         Polygon(dc, square, 4);
       }},
      {"polygon clipped",
       [](HDC dc) {
         // The clip cuts off the sides at 10 and 60, so only the top and bottom edges may appear,
         // with no new outline along the cut.
         IntersectClipRect(dc, 20, 0, 45, 236);
         POINT square[4] = {{10, 12}, {60, 12}, {60, 40}, {10, 40}};
         Polygon(dc, square, 4);
       }},
      {"wide pen, odd",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, pen);
         MoveTo(dc, 10, 20);
         LineTo(dc, 60, 20);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"wide pen, even, its round ends out of sight",
       [](HDC dc) {
         // Four dots cannot be centred on a dot, so this checks which side gets the extra one. The
         // line ends at 70, below the 50 rows compared.
         HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, pen);
         MoveTo(dc, 30, -10);
         LineTo(dc, 30, 70);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"polygon, its pen two dots wide",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(dc, pen);
         POINT square[4] = {{10, 12}, {60, 12}, {60, 40}, {10, 40}};
         Polygon(dc, square, 4);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"polypolygon, alternate",
       [](HDC dc) {
         // Both rings run the same way round, so a winding fill would paint the inner one as well;
         // only the alternate rule, the default of a DC, leaves it a hole.
         POINT rings[8] = {{10, 12}, {60, 12}, {60, 40}, {10, 40}, {20, 20}, {40, 20}, {40, 30}, {20, 30}};
         int16_t counts[2] = {4, 4};
         PolyPolygon(dc, rings, counts, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = DrawBoth([&](HDC dc) {
      HBRUSH brush = CreateSolidBrush(fill);
      HGDIOBJ old = SelectObject(dc, brush);
      c.scene(dc);
      SelectObject(dc, old);
      DeleteObject(brush);
    });
    std::vector<COLORREF> scene{fill, edge, RGB(255, 255, 255)};
    for (auto [name, vector] : pages.Vectors()) {
      SCOPED_TRACE(name);
      ASSERT_EQ(vector->width, pages.raster.width);
      EXPECT_EQ(Picture(*vector, fill, scene, 0, 0, 70, 50), Picture(pages.raster, fill, scene, 0, 0, 70, 50));
      EXPECT_EQ(Picture(*vector, edge, scene, 0, 0, 70, 50), Picture(pages.raster, edge, scene, 0, 0, 70, 50));
    }
  }
}

// Glyph outlines are not the raster glyphs, but they stand where those stand: the ink of each
// text lies within a dot or two of the raster printer's.
TEST(VectorPicture, TextStandsWhereTheRasterPrinterPutsIt) {
  const COLORREF ink = RGB(0, 0, 160), back = RGB(255, 255, 0);
  struct Case {
    const char* name;
    const char* face;
    int16_t height, escapement, weight;
    BYTE italic;
    UINT align;
    int16_t x, y;
    bool opaque;
  };
  // Escapement is in tenths of a degree, so 900 turns the text to run upward from y = 220. A
  // negative height gives the character height rather than the cell height.
  const Case cases[] = {
      {"plain", "Arial", -40, 0, 400, 0, TA_TOP | TA_LEFT, 20, 20, false},
      {"bold italic, made up", "Courier New", -40, 0, 700, 1, TA_TOP | TA_LEFT, 20, 20, false},
      {"upward", "Arial", -40, 900, 400, 0, TA_TOP | TA_LEFT, 60, 220, false},
      {"centred on the baseline", "Times New Roman", -40, 0, 400, 0, TA_CENTER | TA_BASELINE, 118, 100, false},
      {"opaque cells", "Arial", -40, 0, 400, 0, TA_TOP | TA_LEFT, 20, 20, true},
      {"bitmap face", "System", 0, 0, 0, 0, TA_TOP | TA_LEFT, 20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = DrawBoth([&](HDC dc) {
      HFONT font = CreateFont(c.height, 0, c.escapement, 0, c.weight, c.italic, 0, 0, 0, 0, 0, 0, 0, c.face);
      HGDIOBJ old = SelectObject(dc, font);
      SetTextColor(dc, ink);
      SetBkColor(dc, back);
      SetBkMode(dc, c.opaque ? OPAQUE : TRANSPARENT);
      SetTextAlign(dc, c.align);
      TextOut(dc, c.x, c.y, "Hgq 42", 6);
      SelectObject(dc, old);
      DeleteObject(font);
    });
    std::vector<COLORREF> scene{ink, back, RGB(255, 255, 255)};
    for (auto [name, vector] : pages.Vectors()) {
      SCOPED_TRACE(name);
      ASSERT_EQ(vector->width, pages.raster.width);
      Bounds r = InkBounds(pages.raster, ink, scene), v = InkBounds(*vector, ink, scene);
      // Two pages without ink would have equal bounds and pass the checks below, so the reference
      // must show some ink first.
      ASSERT_GE(r.right, 0);
      EXPECT_NEAR(v.left, r.left, 2);
      EXPECT_NEAR(v.top, r.top, 2);
      EXPECT_NEAR(v.right, r.right, 3);
      EXPECT_NEAR(v.bottom, r.bottom, 2);
      // The cells are plain rectangles and do not depend on glyph shapes, so they are held to one
      // dot.
      if (c.opaque) {
        Bounds rb = InkBounds(pages.raster, back, scene), vb = InkBounds(*vector, back, scene);
        EXPECT_NEAR(vb.left, rb.left, 1);
        EXPECT_NEAR(vb.top, rb.top, 1);
        EXPECT_NEAR(vb.right, rb.right, 1);
        EXPECT_NEAR(vb.bottom, rb.bottom, 1);
      }
    }
  }
}

TEST(VectorPicture, BitmapsCopyOntoThePageStretchedAndMirrored) {
  // Six colours in a 3 x 2 bitmap, so a flip or a swap shows.
  const COLORREF colours[6] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                               RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
  struct Case {
    const char* name;
    int16_t x, y, w, h;
  };
  // The negative extents start at the far corner and run back over the area of the stretched case,
  // turning the picture both ways: the red of the top left ends up at the bottom right.
  const Case cases[] = {{"one to one", 10, 10, 3, 2}, {"stretched", 10, 10, 30, 20}, {"mirrored", 40, 30, -30, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = DrawBoth([&](HDC dc) {
      HDC memory = CreateCompatibleDC(0);
      // Made to match the page's DC, not the memory DC: a new memory DC holds a monochrome bitmap,
      // and one compatible with it would lose the colours.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
      HGDIOBJ old = SelectObject(memory, bitmap);
      for (int i = 0; i < 6; ++i) SetPixel(memory, static_cast<int16_t>(i % 3), static_cast<int16_t>(i / 3), colours[i]);
      EXPECT_TRUE(StretchBlt(dc, c.x, c.y, c.w, c.h, memory, 0, 0, 3, 2, SRCCOPY));
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    });
    std::vector<COLORREF> scene(colours, colours + 6);
    scene.push_back(RGB(255, 255, 255));
    for (auto [name, vector] : pages.Vectors()) {
      SCOPED_TRACE(name);
      ASSERT_EQ(vector->width, pages.raster.width);
      for (COLORREF ink : colours)
        EXPECT_EQ(Picture(*vector, ink, scene, 0, 0, 50, 40), Picture(pages.raster, ink, scene, 0, 0, 50, 40));
    }
  }
}

// Device coordinates start at the printable area's corner, and nothing is drawn beyond its edges.
TEST(VectorPicture, ThePrintableAreaSitsWhereThePaperSettingsPutIt) {
  VectorPrinterSettings paper{40, 30, 10, 5, 20, 15};
  SetVectorPrinter(paper);
  HDC dc = CreateDC("PDF", "KDX", "unused.pdf", nullptr);
  SetVectorPrinter(VectorPrinterSettings{});
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 20);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 15);
  // 20 / 25.4 * 720 is 566.9, cut down and not rounded.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 566);  // 20 mm at 720 units per inch
  DeleteDC(dc);
  auto blackPaper = [](HDC vectorDc) {
    SelectObject(vectorDc, GetStockObject(BLACK_BRUSH));
    // On the mapped page this reaches from -2400 to 7200 device units, far past the paper on every
    // side, so any white left comes from clipping to the printable area.
    PatBlt(vectorDc, -1000, -1000, 4000, 4000, PATCOPY);
  };
  // The paper, 40 x 30 mm at 300 dpi.
  Pixels pdf = VectorPicture(true, blackPaper, 472, 354, paper), svg = VectorPicture(false, blackPaper, 472, 354, paper);
  std::vector<COLORREF> scene{RGB(0, 0, 0), RGB(255, 255, 255)};
  for (const Pixels* p : {&pdf, &svg}) {
    SCOPED_TRACE(p == &pdf ? "pdf" : "svg");
    Bounds ink = InkBounds(*p, RGB(0, 0, 0), scene);
    // 10 mm is 118.1 dots, 5 mm 59.1, and the area 236.2 by 177.2 dots.
    EXPECT_EQ(ink.left, 118);
    // A dot counts as black once more than half of it is covered: the area starts at 59.1, so dot
    // 59 is about nine tenths black.
    EXPECT_EQ(ink.top, 59);
    // The last dot inside, hence the - 1: the area ends near 354, so dot 353 is the last one
    // mostly covered.
    EXPECT_EQ(ink.right, 118 + 236 - 1);
    EXPECT_EQ(ink.bottom, 59 + 177 - 1);
  }
}

}  // namespace
}  // namespace win16::test
