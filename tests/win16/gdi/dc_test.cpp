// DC state: SaveDC and RestoreDC of every piece, device capabilities, mapping modes.
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace win16::test {
namespace {

// Checks the state a DC carries, what its device reports and how its mapping turns logical points
// into device points. Each StateCase pairs a setter for one piece of state with a getter that
// reduces it to a DWORD, so a single save, change and restore sequence can run over the whole
// table. Variants 0 and 1 must read back differently for that sequence to prove anything. The
// remaining tests cover refused restore levels, a saved clip outliving its region, device
// capabilities, and the results and return values of mapping calls.
struct StateCase {
  const char* name;
  std::function<void(HDC, int)> set;  // variant 0, 1 or 2
  std::function<DWORD(HDC)> get;
};

std::vector<StateCase> StateCases() {
  // Static, because the lambdas use these arrays after StateCases has returned. Each call builds a
  // new vector, but they all share the same handles.
  static HPEN pens[3];
  static HBRUSH brushes[3];
  return {
      {"text colour", [](HDC dc, int v) { SetTextColor(dc, RGB(v * 40, 1, 2)); }, [](HDC dc) { return GetTextColor(dc); }},
      {"background colour", [](HDC dc, int v) { SetBkColor(dc, RGB(3, v * 40, 2)); }, [](HDC dc) { return GetBkColor(dc); }},
      {"background mode", [](HDC dc, int v) { SetBkMode(dc, v == 1 ? TRANSPARENT : OPAQUE); },
       [](HDC dc) { return static_cast<DWORD>(GetBkMode(dc)); }},
      {"ROP2", [](HDC dc, int v) { SetROP2(dc, static_cast<int16_t>(R2_XORPEN + v)); },
       [](HDC dc) { return static_cast<DWORD>(GetROP2(dc)); }},
      {"fill mode", [](HDC dc, int v) { SetPolyFillMode(dc, v == 1 ? WINDING : ALTERNATE); },
       [](HDC dc) { return static_cast<DWORD>(GetPolyFillMode(dc)); }},
      {"stretch mode", [](HDC dc, int v) { SetStretchBltMode(dc, static_cast<int16_t>(BLACKONWHITE + v)); },
       [](HDC dc) { return static_cast<DWORD>(GetStretchBltMode(dc)); }},
      {"text alignment", [](HDC dc, int v) { SetTextAlign(dc, v == 1 ? TA_BASELINE | TA_CENTER : v * TA_RIGHT); },
       [](HDC dc) { return static_cast<DWORD>(GetTextAlign(dc)); }},
      {"brush origin", [](HDC dc, int v) { SetBrushOrg(dc, static_cast<int16_t>(v), static_cast<int16_t>(7 - v)); },
       [](HDC dc) { return GetBrushOrg(dc); }},
      {"current position", [](HDC dc, int v) { MoveTo(dc, static_cast<int16_t>(v * 3), -4); },
       [](HDC dc) { return GetCurrentPosition(dc); }},
      {"mapping mode", [](HDC dc, int v) { SetMapMode(dc, v == 1 ? MM_ANISOTROPIC : v == 2 ? MM_LOMETRIC : MM_TEXT); },
       [](HDC dc) { return static_cast<DWORD>(GetMapMode(dc)); }},
      {"window origin", [](HDC dc, int v) { SetWindowOrg(dc, static_cast<int16_t>(v * 11), 5); },
       [](HDC dc) { return GetWindowOrg(dc); }},
      {"viewport origin", [](HDC dc, int v) { SetViewportOrg(dc, -3, static_cast<int16_t>(v * 13)); },
       [](HDC dc) { return GetViewportOrg(dc); }},
      {"window extent",
       [](HDC dc, int v) {
         // Extents take effect just in the scalable modes, so the mode is set first.
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExt(dc, static_cast<int16_t>(100 + v), 50);
       },
       [](HDC dc) { return GetWindowExt(dc); }},
      {"viewport extent",
       [](HDC dc, int v) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetViewportExt(dc, 7, static_cast<int16_t>(-20 - v));
       },
       [](HDC dc) { return GetViewportExt(dc); }},
      {"pen",
       [](HDC dc, int v) {
         // Created on first use and then kept, so setting the same variant again selects the same
         // handle and the getter can compare handles.
         if (!pens[v]) pens[v] = CreatePen(PS_SOLID, 0, RGB(v, 0, 0));
         SelectObject(dc, pens[v]);
       },
       [](HDC dc) {
         // SelectObject returns the object it replaces, so selecting a stock pen reveals the
         // current one, which the next line puts back. The brush getter works the same way.
         HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
         SelectObject(dc, pen);
         return static_cast<DWORD>(pen);
       }},
      {"brush",
       [](HDC dc, int v) {
         if (!brushes[v]) brushes[v] = CreateSolidBrush(RGB(0, v, 0));
         SelectObject(dc, brushes[v]);
       },
       [](HDC dc) {
         HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
         SelectObject(dc, brush);
         return static_cast<DWORD>(brush);
       }},
      {"clip region",
       [](HDC dc, int v) {
         HRGN region = CreateRectRgn(0, 0, static_cast<int16_t>(2 + v), 9);
         SelectClipRgn(dc, region);
         DeleteObject(region);
       },
       [](HDC dc) {
         // The region is 2 + v wide and starts at 0, so the right edge of the clip box tells the
         // variants apart: 2, 3 or 4.
         RECT box{};
         GetClipBox(dc, &box);
         return static_cast<DWORD>(box.right);
       }},
  };
}

TEST(DcState, RestoreDCBringsBackEveryPiece) {
  for (const StateCase& c : StateCases()) {
    SCOPED_TRACE(c.name);
    Canvas canvas(16, 16);
    HDC dc = canvas.dc();
    c.set(dc, 0);
    DWORD first = c.get(dc);
    // SaveDC returns the level it has just stored, counting from 1. Level 1 holds variant 0 and
    // level 2 will hold variant 1.
    EXPECT_EQ(SaveDC(dc), 1);
    c.set(dc, 1);
    DWORD second = c.get(dc);
    EXPECT_NE(first, second);
    EXPECT_EQ(SaveDC(dc), 2);
    c.set(dc, 2);
    // A level of -1 means the most recent save. It brings back variant 1 and takes level 2 off the
    // stack, leaving level 1.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(c.get(dc), second);
    c.set(dc, 2);
    // A positive number names a saved level itself. Restoring level 1 empties the stack, so the
    // next RestoreDC must fail.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(c.get(dc), first);
    EXPECT_FALSE(RestoreDC(dc, -1));
    // The test's own pen or brush may still be selected here. Stock objects take their place so
    // that the loop at the end can delete them.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
  }
  // Free the objects the cases made (each was selected back out above).
  Canvas canvas(1, 1);
  for (int v = 0; v < 3; ++v) {
    // 14 and 15 are the positions of the pen and brush cases in the table, counted from 0, so they
    // must change if a case is inserted before them. Setting the variant selects the existing
    // object, and selecting a stock one hands its handle back for deletion.
    StateCases()[14].set(canvas.dc(), v);
    HGDIOBJ pen = SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    StateCases()[15].set(canvas.dc(), v);
    HGDIOBJ brush = SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
  }
}

TEST(DcState, RestoreDCRefusesLevelsThatWereNeverSaved) {
  Canvas canvas(4, 4);
  HDC dc = canvas.dc();
  EXPECT_FALSE(RestoreDC(dc, 1));
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_EQ(SaveDC(dc), 1);
  // With one level saved, 2 lies above it, -2 reaches below it and 0 names no level. The refused
  // calls must leave the saved level in place, since the last RestoreDC still succeeds.
  EXPECT_FALSE(RestoreDC(dc, 2));
  EXPECT_FALSE(RestoreDC(dc, -2));
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_TRUE(RestoreDC(dc, -1));
}

TEST(DcState, RestoredClipStillClipsAfterTheRegionIsDeleted) {
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  SaveDC(dc);
  HRGN region = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(dc, region);
  DeleteObject(region);
  // The first save holds no clip and this one holds the 2 by 2 clip. Its region handle is already
  // deleted, so the restore below depends on the DC's own copy: 4 pixels turn black. Restoring the
  // first save lifts the clip, and all 64 do.
  SaveDC(dc);
  SelectClipRgn(dc, 0);
  RestoreDC(dc, -1);
  RECT all{0, 0, 8, 8};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 4);
  RestoreDC(dc, -1);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 64);
}

TEST(DeviceCaps, EachDeviceAnswersItsOwn) {
  HDC screen = GetDC(0);
  HDC printer = CreateDC("PSCRIPT", "Printer", "unused.png", nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HDC printerMemory = CreateCompatibleDC(printer);
  struct Case {
    const char* name;
    HDC dc;
    int16_t index, want;
  };
  // The printer figures agree with each other: at 300 dots per inch, 210 mm is 2480.3 pixels and
  // 297 mm is 3507.9, both cut down to whole pixels.
  const Case cases[] = {
      {"screen technology", screen, TECHNOLOGY, DT_RASDISPLAY},
      {"screen width mm", screen, HORZSIZE, 208},
      {"screen height mm", screen, VERTSIZE, 156},
      {"screen width", screen, HORZRES, 640},
      {"screen height", screen, VERTRES, 480},
      {"screen dpi x", screen, LOGPIXELSX, 96},
      {"screen dpi y", screen, LOGPIXELSY, 96},
      {"screen bits", screen, BITSPIXEL, 24},
      {"screen planes", screen, PLANES, 1},
      {"screen colours", screen, NUMCOLORS, -1},
      {"screen blits", screen, RASTERCAPS, RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_STRETCHBLT},
      {"memory technology", memory, TECHNOLOGY, DT_RASDISPLAY},
      {"memory DC has the device's depth, not its 1 x 1 bitmap's", memory, BITSPIXEL, 24},
      {"printer technology", printer, TECHNOLOGY, DT_RASPRINTER},
      {"printer width mm", printer, HORZSIZE, 210},
      {"printer height mm", printer, VERTSIZE, 297},
      {"printer width", printer, HORZRES, 2480},
      {"printer height", printer, VERTRES, 3507},
      {"printer dpi", printer, LOGPIXELSX, 300},
      {"printer memory technology", printerMemory, TECHNOLOGY, DT_RASPRINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetDeviceCaps(c.dc, c.index), c.want);
  }
  DeleteDC(printerMemory);
  DeleteDC(memory);
  DeleteDC(printer);
  // A DC from GetDC is released, while those made by CreateDC and CreateCompatibleDC are deleted.
  ReleaseDC(0, screen);
}

TEST(Mapping, LogicalToDeviceInEachMode) {
  struct Case {
    const char* name;
    std::function<void(HDC)> setup;
    POINT logical, device;
  };
  // Device = (logical - window origin) * viewport extent / window extent + viewport origin. The
  // first case gives 15 - 10 + 3 = 8 and 25 - 20 + 4 = 9. In MM_LOMETRIC a unit is 0.1 mm with y
  // pointing up, so 2080 is the screen's full 208 mm, or 640 pixels.
  const Case cases[] = {
      {"text with origins",
       [](HDC dc) {
         SetWindowOrg(dc, 10, 20);
         SetViewportOrg(dc, 3, 4);
       },
       {15, 25}, {8, 9}},
      {"anisotropic, y up",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExt(dc, 1000, 1000);
         SetViewportExt(dc, 200, -100);
         // A negative viewport extent turns y upwards: 500 * -100 / 1000 + 100 = 50.
         SetViewportOrg(dc, 0, 100);
       },
       {500, 500}, {100, 50}},
      {"anisotropic rounds to nearest",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         // 2/3 must become 1 and -2/3 must become -1; cutting off the fraction would give 0 for
         // both.
         SetWindowExt(dc, 3, 3);
         SetViewportExt(dc, 1, 1);
       },
       {2, -2}, {1, -1}},
      {"isotropic keeps units square",
       [](HDC dc) {
         SetMapMode(dc, MM_ISOTROPIC);
         SetWindowExt(dc, 100, 100);
         // The scales would be 4 in x and 2 in y. Isotropic mode applies the smaller to both, so
         // 100 maps to 200 on each axis.
         SetViewportExt(dc, 400, 200);
       },
       {100, 100}, {200, 200}},
      {"lometric on the screen, y up",
       [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); },
       {2080, -1560}, {640, 480}},
      {"text ignores extents",
       [](HDC dc) {
         SetWindowExt(dc, 10, 10);
         SetViewportExt(dc, 1, 1);
       },
       {7, 7}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own DC because the setups rely on default mode, origins and extents.
    HDC dc = GetDC(0);
    c.setup(dc);
    POINT p = c.logical;
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    ReleaseDC(0, dc);
  }
}

TEST(Mapping, ExtentCallsReturnThePreviousValue) {
  HDC dc = GetDC(0);
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_EQ(SetWindowExt(dc, 720, 360), MAKELONG(1, 1));
  EXPECT_EQ(SetWindowExt(dc, 1, 2), MAKELONG(720, 360));
  EXPECT_EQ(SetViewportOrg(dc, -5, 6), 0u);
  // The offset call returns the origin before the move, (-5, 6), with x in the low word and y in
  // the high word. The new origin is (-5 + 5, 6 + 4) = (0, 10).
  EXPECT_EQ(OffsetViewportOrg(dc, 5, 4), MAKELONG(static_cast<WORD>(-5), 6));
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(0, 10));
  // With window extent (1, 2), y = 40 becomes 40 / 2 + 10 = 30 and returns as (30 - 10) * 2 = 40.
  // An even y keeps the round trip exact.
  POINT p{30, 40};
  LPtoDP(dc, &p, 1);
  DPtoLP(dc, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  ReleaseDC(0, dc);
}

}  // namespace
}  // namespace win16::test
