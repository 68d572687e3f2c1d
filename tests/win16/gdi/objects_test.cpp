// The GDI handle table: stock objects, selection, deletion rules and live counts.
#include "tests/win16/gdi/canvas.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

namespace win16::test {
namespace {

// The baseline is taken before the canvas exists and compared after the inner scope has destroyed
// it, so the canvas's own bitmap and DC must be released too.
TEST(Objects, CountsReturnToZeroAfterCreateSelectDelete) {
  LiveCounts before = GetLiveCounts();
  {
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    HBRUSH solid = CreateSolidBrush(RGB(4, 5, 6));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(7, 8, 9));
    HRGN region = CreateEllipticRgn(0, 0, 5, 5);
    HBITMAP mono = CreateBitmap(9, 3, 1, 1, nullptr);
    // One for the canvas's bitmap and five for the pen, two brushes, region and bitmap made above;
    // DCs are counted apart, in deviceContexts.
    EXPECT_EQ(GetLiveCounts().gdiObjects, before.gdiObjects + 1 + 5);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, solid);
    // SelectObject returns the object of the same kind that it replaces, so the solid brush comes
    // back here and is free to delete.
    EXPECT_EQ(SelectObject(dc, hatch), solid);
    // For a region the result is a complexity code instead of a handle. The DC clips to a copy, so
    // the region needs no deselecting before its delete.
    EXPECT_EQ(SelectObject(dc, region), static_cast<HGDIOBJ>(COMPLEXREGION));
    Ellipse(dc, 0, 0, 10, 10);
    // The old objects go back first, because a pen or brush still selected would refuse the
    // deletes below.
    EXPECT_EQ(SelectObject(dc, oldBrush), hatch);
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), solid, hatch, region, mono}) EXPECT_TRUE(DeleteObject(object));
    HDC screen = GetDC(0);
    EXPECT_EQ(GetLiveCounts().deviceContexts, before.deviceContexts + 2);
    ReleaseDC(0, screen);
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

TEST(Objects, DeleteObjectRefusesStockAndSelectedObjects) {
  LiveCounts before = GetLiveCounts();
  for (int16_t stock : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                        BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
    SCOPED_TRACE(stock);
    HGDIOBJ object = GetStockObject(stock);
    ASSERT_NE(object, 0);
    EXPECT_FALSE(DeleteObject(object));
    // The same handle must come back, which shows that the refused delete left the stock object in
    // place.
    EXPECT_EQ(GetStockObject(stock), object);
  }
  Canvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 0, 0);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(canvas.bitmap()));
  EXPECT_FALSE(DeleteObject(canvas.dc()));
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(pen));
  // Nothing is created between the two deletes, so the old handle cannot have been given to a new
  // object.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(canvas.dc(), pen), 0);
  // The canvas is still alive here, and its bitmap is the one object left over the baseline.
  EXPECT_EQ(GetLiveCounts().gdiObjects, before.gdiObjects + 1);
}

TEST(Objects, ABitmapIsSelectedIntoOneDCAtATime) {
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HGDIOBJ oldA = SelectObject(a, bitmap);
  EXPECT_NE(oldA, 0);
  EXPECT_EQ(SelectObject(b, bitmap), 0);
  SelectObject(a, oldA);
  HGDIOBJ oldB = SelectObject(b, bitmap);
  EXPECT_EQ(oldB, oldA);  // both DCs started with the one default bitmap
  SelectObject(b, oldB);
  HDC screen = GetDC(0);
  // The bitmap was released from both memory DCs by now, so this refusal comes from the screen DC
  // itself.
  EXPECT_EQ(SelectObject(screen, bitmap), 0);
  ReleaseDC(0, screen);
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(Objects, GetObjectFillsTheWindowsRecords) {
  HPEN pen = CreatePen(PS_DASHDOT, 3, RGB(10, 20, 30));
  LOGPEN logPen{};
  // The 16-bit LOGPEN has a 2-byte style, a 4-byte point and a 4-byte colour, 10 bytes in all.
  EXPECT_EQ(GetObject(pen, sizeof logPen, &logPen), 10);
  EXPECT_EQ(UINT{logPen.lopnStyle}, PS_DASHDOT);
  EXPECT_EQ(logPen.lopnWidth.x, 3);
  EXPECT_EQ(COLORREF{logPen.lopnColor}, RGB(10, 20, 30));
  HBITMAP bitmap = CreateBitmap(17, 5, 1, 1, nullptr);
  BITMAP bm{};
  EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 14);
  EXPECT_EQ(bm.bmWidth, 17);
  EXPECT_EQ(bm.bmHeight, 5);
  // 17 pixels of one bit need 3 bytes, and rows are padded to a whole WORD, giving 4.
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // With no buffer the call returns the size the record needs.
  EXPECT_EQ(GetObject(pen, 0, nullptr), 10);
  EXPECT_EQ(GetObject(0, sizeof bm, &bm), 0);
  DeleteObject(pen);
  DeleteObject(bitmap);
}

// A deleted bitmap's memory serves the next one: the new bitmap starts black all over whatever
// the old one held, whether it is as large, smaller or larger; large ones (past 8 MB) too.
TEST(Objects, ABitmapWhereAnotherWasDeletedStartsBlack) {
  struct Case {
    const char* name;
    int16_t oldWidth, oldHeight, width, height;
  };
  // At four bytes a pixel, 3000 x 1000 takes 12,000,000 bytes, and 2100 x 1000 takes 8,400,000,
  // just over 8 MB (8,388,608).
  const Case cases[] = {
      {"as large", 40, 30, 40, 30},           {"smaller", 40, 30, 39, 17},
      {"larger", 40, 30, 64, 48},             {"one pixel", 40, 30, 1, 1},
      {"large, as large", 3000, 1000, 3000, 1000}, {"large, smaller", 3000, 1000, 2100, 1000},
      {"small after a large one", 3000, 1000, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The canvas paints its bitmap a colour other than black and dies at the end of this scope,
      // so its memory is free before the next bitmap is made.
      Canvas old(c.oldWidth, c.oldHeight, RGB(200, 10, 10));
    }
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.width, c.height);
    ReleaseDC(0, screen);
    Pixels p = GetBitmapPixels(bitmap);
    ASSERT_EQ(p.data.size(), static_cast<size_t>(c.width) * c.height);
    // ASSERT stops at the first wrong pixel; the largest case would otherwise report up to three
    // million failures.
    for (COLORREF pixel : p.data) ASSERT_EQ(pixel, RGB(0, 0, 0));
    DeleteObject(bitmap);
  }
}

TEST(Objects, HandlesOfDifferentObjectsDiffer) {
  HPEN pen = CreatePen(PS_SOLID, 0, 0);
  HBRUSH brush = CreateSolidBrush(0);
  HDC dc = CreateCompatibleDC(0);
  EXPECT_NE(pen, brush);
  EXPECT_NE(pen, dc);
  EXPECT_NE(brush, dc);
  // A DC has a handle like the other objects, but it cannot be selected.
  EXPECT_EQ(SelectObject(dc, dc), 0);
  DeleteDC(dc);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Handles that name nothing: below the first, between two, past the table, and deleted.
TEST(Objects, HandlesThatNameNothingAreRefused) {
  HPEN pen = CreatePen(PS_SOLID, 0, 0);
  HPEN deleted = CreatePen(PS_SOLID, 0, 0);
  HDC dc = CreateCompatibleDC(0);
  // Deleted after the DC is created, so that the DC cannot take over this handle and make it valid
  // again.
  DeleteObject(deleted);
  const struct {
    const char* name;
    HGDIOBJ handle;
  } cases[] = {{"zero", 0}, {"one", 1}, {"just below the first", 0x000F}, {"between two", static_cast<HGDIOBJ>(pen + 1)},
               {"past the table", 0xFFFC}, {"the last value", 0xFFFF}, {"deleted", deleted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOGPEN log{};
    EXPECT_EQ(GetObject(c.handle, sizeof log, &log), 0);
    EXPECT_EQ(SelectObject(dc, c.handle), 0);
    EXPECT_FALSE(DeleteObject(c.handle));
    // The pen is live, so the 0 must come from the bad handle in the DC's place.
    EXPECT_EQ(SelectObject(c.handle, pen), 0) << "as a DC";
  }
  DeleteDC(dc);
  DeleteObject(pen);
}

}  // namespace
}  // namespace win16::test
