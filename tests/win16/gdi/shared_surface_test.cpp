// A plain copy of a whole bitmap onto another of its size shares the pixels instead of copying
// them; whatever is drawn on either afterwards must come out as after a row-by-row copy.
#include "tests/win16/gdi/canvas.h"
#include "win16/gdi/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace win16::test {
namespace {

constexpr int16_t kW = 24, kH = 16;

// The generator starts from the seed on each call, so two canvases scrambled with one seed hold
// the same picture. The tests build their separate reference copies this way.
void Scramble(HDC dc, uint32_t seed) {
  std::mt19937 random(seed);
  for (int16_t y = 0; y < kH; ++y)
    for (int16_t x = 0; x < kW; ++x) SetPixel(dc, x, y, RGB(random() % 256, random() % 256, random() % 256));
}

// Looks at the surface inside the bitmap object, because the pixels read back are the same whether
// they are shared or copied.
bool Shared(const Canvas& canvas) { return gdi::Get<gdi::BitmapObject>(canvas.bitmap())->surface.Shared(); }

// Takes over the brush and deletes it, so callers can pass one created in the call itself.
void Fill(HDC dc, RECT r, HBRUSH brush) {
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Every way the layer writes pixels; `other` is a third bitmap to copy from.
struct Writer {
  const char* name;
  // Runs twice per check, once on a sharing canvas and once on its plain twin, so it must draw the
  // same both times and depend on nothing but the two DCs.
  void (*draw)(HDC dc, HDC other);
};
const Writer kWriters[] = {
    {"SetPixel", [](HDC dc, HDC) { SetPixel(dc, 3, 4, RGB(1, 2, 3)); }},
    {"FillRect, a part", [](HDC dc, HDC) { Fill(dc, RECT{2, 3, 9, 7}, CreateSolidBrush(RGB(9, 8, 7))); }},
    {"FillRect, all", [](HDC dc, HDC) { Fill(dc, RECT{0, 0, kW, kH}, CreateSolidBrush(RGB(9, 8, 7))); }},
    // The gaps of a transparent hatch keep the picture under them.
    {"FillRect, all, hatched and transparent",
     [](HDC dc, HDC) {
       // The mode is left set on the DC; the test makes new canvases for each run, so it does not
       // reach the next writer.
       SetBkMode(dc, TRANSPARENT);
       Fill(dc, RECT{0, 0, kW, kH}, CreateHatchBrush(HS_DIAGCROSS, RGB(9, 8, 7)));
     }},
    {"FillRect, all, hatched and opaque",
     [](HDC dc, HDC) { Fill(dc, RECT{0, 0, kW, kH}, CreateHatchBrush(HS_CROSS, RGB(9, 8, 7))); }},
    {"InvertRect, all", [](HDC dc, HDC) { RECT r{0, 0, kW, kH}; InvertRect(dc, &r); }},
    {"PatBlt, all, clipped to a part",
     [](HDC dc, HDC) {
       // The call names the whole bitmap but the clip lets through only columns 1 to 9 and rows 1
       // to 11. The rest of the shared picture must survive, so the rectangle's size alone does
       // not show that the old pixels can be dropped.
       HRGN clip = CreateRectRgn(1, 1, 10, 12);
       SelectClipRgn(dc, clip);
       // SelectClipRgn works from a copy of the region, so the handle can go before the drawing.
       DeleteObject(clip);
       PatBlt(dc, 0, 0, kW, kH, BLACKNESS);
       SelectClipRgn(dc, 0);
     }},
    {"Polygon",
     [](HDC dc, HDC) {
       POINT p[3] = {{1, 1}, {20, 4}, {6, 14}};
       Polygon(dc, p, 3);
     }},
    {"LineTo",
     [](HDC dc, HDC) {
       MoveTo(dc, 0, 2);
       LineTo(dc, 23, 13);
     }},
    {"TextOut", [](HDC dc, HDC) { TextOut(dc, 1, 1, "Ag", 2); }},
    {"BitBlt, a part from another", [](HDC dc, HDC other) { BitBlt(dc, 4, 2, 10, 8, other, 1, 1, SRCCOPY); }},
    {"BitBlt, all from another", [](HDC dc, HDC other) { BitBlt(dc, 0, 0, kW, kH, other, 0, 0, SRCCOPY); }},
    {"BitBlt, all from a larger bitmap",
     [](HDC dc, HDC) {
       // The block taken has the target's full size but starts at (2, 2) of a larger bitmap, so
       // the marked pixel at (3, 3) must arrive at (1, 1).
       Canvas larger(kW + 4, kH + 4, RGB(7, 7, 7));
       SetPixel(larger.dc(), 3, 3, RGB(1, 1, 1));
       BitBlt(dc, 0, 0, kW, kH, larger.dc(), 2, 2, SRCCOPY);
     }},
    {"BitBlt, all from another, shifted", [](HDC dc, HDC other) { BitBlt(dc, 0, 0, kW, kH, other, 1, 0, SRCCOPY); }},
    {"BitBlt, all, inverting", [](HDC dc, HDC other) { BitBlt(dc, 0, 0, kW, kH, other, 0, 0, SRCINVERT); }},
    {"BitBlt within itself", [](HDC dc, HDC) { BitBlt(dc, 2, 2, 12, 9, dc, 0, 0, SRCCOPY); }},
    {"StretchBlt", [](HDC dc, HDC other) { StretchBlt(dc, 0, 0, kW, kH, other, 0, 0, kW / 2, kH / 2, SRCCOPY); }},
};

// The reference: the same copy in two halves, neither of which covers the target.
void CopyInHalves(HDC to, HDC from) {
  BitBlt(to, 0, 0, kW, kH / 2, from, 0, 0, SRCCOPY);
  // The second height is what the first half left, so an odd kH would lose no row.
  BitBlt(to, 0, kH / 2, kW, kH - kH / 2, from, 0, kH / 2, SRCCOPY);
}

TEST(SharedSurface, DrawingOnEitherSideEqualsAPlainCopy) {
  for (const Writer& w : kWriters) {
    for (bool onTarget : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (onTarget ? ", on the target" : ", on the source"));
      Canvas source(kW, kH), target(kW, kH), other(kW, kH), plainSource(kW, kH), plainTarget(kW, kH);
      // Source and target start from different seeds; with equal pictures a copy that did nothing
      // would pass.
      Scramble(source.dc(), 1);
      Scramble(plainSource.dc(), 1);
      Scramble(target.dc(), 2);
      Scramble(plainTarget.dc(), 2);
      Scramble(other.dc(), 3);
      ASSERT_TRUE(BitBlt(target.dc(), 0, 0, kW, kH, source.dc(), 0, 0, SRCCOPY));
      // Both sides must really share here, or the drawing below would test two ordinary bitmaps.
      ASSERT_TRUE(Shared(target) && Shared(source));
      CopyInHalves(plainTarget.dc(), plainSource.dc());
      ASSERT_EQ(target.pixels().data, plainTarget.pixels().data);

      // The same writer draws on the sharing pair and on the plain pair. Both sides are then
      // compared, since a write that went through to shared pixels would change the side that was
      // not drawn on.
      w.draw(onTarget ? target.dc() : source.dc(), other.dc());
      w.draw(onTarget ? plainTarget.dc() : plainSource.dc(), other.dc());
      EXPECT_EQ(source.pixels().data, plainSource.pixels().data);
      EXPECT_EQ(target.pixels().data, plainTarget.pixels().data);
      // Then the other side, which may still share the picture.
      SetPixel(onTarget ? source.dc() : target.dc(), 5, 5, RGB(4, 5, 6));
      SetPixel(onTarget ? plainSource.dc() : plainTarget.dc(), 5, 5, RGB(4, 5, 6));
      EXPECT_EQ(source.pixels().data, plainSource.pixels().data);
      EXPECT_EQ(target.pixels().data, plainTarget.pixels().data);
    }
  }
}

TEST(SharedSurface, OnlyAWholeSurfaceOfTheSameSizeAndKindIsShared) {
  struct Case {
    const char* name;
    int16_t width, height, x, y;
    bool mono, shared;
  };
  const Case cases[] = {
      {"same size, same place", kW, kH, 0, 0, false, true},
      {"same size, moved", kW, kH, 1, 0, false, false},
      {"a larger source", kW + 1, kH, 0, 0, false, false},
      {"a monochrome source", kW, kH, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas target(kW, kH);
    HDC dc = CreateCompatibleDC(target.dc());
    HBITMAP bitmap = c.mono ? CreateBitmap(c.width, c.height, 1, 1, nullptr)
                            : CreateCompatibleBitmap(target.dc(), c.width, c.height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // One black pixel in the corner of a white source shows where the copy landed: moved by 1, it
    // must be at (1, 0) with white at (2, 0).
    PatBlt(dc, 0, 0, c.width, c.height, WHITENESS);
    SetPixel(dc, 0, 0, RGB(0, 0, 0));
    BitBlt(target.dc(), c.x, c.y, kW, kH, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(Shared(target), c.shared);
    EXPECT_EQ(target.pixels().at(c.x, c.y), RGB(0, 0, 0));
    EXPECT_EQ(target.pixels().at(c.x + 1, c.y), RGB(255, 255, 255));
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

TEST(SharedSurface, APictureOutlivesTheBitmapItCameFrom) {
  Canvas first(kW, kH), second(kW, kH), third(kW, kH), plain(kW, kH);
  Scramble(plain.dc(), 4);
  {
    // The source is destroyed at the end of this block, while first and second still show its
    // picture.
    Canvas source(kW, kH);
    Scramble(source.dc(), 4);
    BitBlt(first.dc(), 0, 0, kW, kH, source.dc(), 0, 0, SRCCOPY);
    BitBlt(second.dc(), 0, 0, kW, kH, first.dc(), 0, 0, SRCCOPY);
  }
  BitBlt(third.dc(), 0, 0, kW, kH, second.dc(), 0, 0, SRCCOPY);
  // Writing on second must part it from the other two, which go on sharing with each other. The
  // reference gets the same pixel only after first and third have been compared with the untouched
  // picture.
  SetPixel(second.dc(), 7, 7, RGB(1, 1, 1));
  EXPECT_EQ(first.pixels().data, plain.pixels().data);
  EXPECT_EQ(third.pixels().data, plain.pixels().data);
  SetPixel(plain.dc(), 7, 7, RGB(1, 1, 1));
  EXPECT_EQ(second.pixels().data, plain.pixels().data);
  EXPECT_TRUE(Shared(first) && Shared(third));
  EXPECT_FALSE(Shared(second));
}

// A new bitmap is filled when it is first used: every way of reading or writing it finds it black,
// though its memory held another picture.
TEST(SharedSurface, ANewBitmapIsBlackToWhateverUsesItFirst) {
  struct Use {
    const char* name;
    COLORREF (*first)(HDC fresh, HDC other);  // what it found at (6, 6): black if the fill came first
  };
  const Use uses[] = {
      {"GetPixel", [](HDC fresh, HDC) { return GetPixel(fresh, 6, 6); }},
      {"SetPixel elsewhere",
       [](HDC fresh, HDC) {
         SetPixel(fresh, 0, 0, RGB(1, 2, 3));
         return GetPixel(fresh, 6, 6);
       }},
      {"copied whole onto another",
       [](HDC fresh, HDC other) {
         // The copy may share a bitmap that nothing has drawn on yet; the write that follows must
         // still find black in the rest of the picture.
         BitBlt(other, 0, 0, kW, kH, fresh, 0, 0, SRCCOPY);
         SetPixel(other, 0, 0, RGB(1, 2, 3));
         return GetPixel(other, 6, 6);
       }},
      {"copied in part onto another",
       [](HDC fresh, HDC other) {
         BitBlt(other, 2, 2, 8, 8, fresh, 2, 2, SRCCOPY);
         return GetPixel(other, 6, 6);
       }},
      {"stretched onto another",
       [](HDC fresh, HDC other) {
         StretchBlt(other, 0, 0, kW, kH, fresh, 0, 0, kW / 2, kH / 2, SRCCOPY);
         return GetPixel(other, 6, 6);
       }},
      {"inverted onto another, black leaving it as it was",
       [](HDC fresh, HDC other) {
         // XOR with black leaves the 90, 90, 90 ground as it was, and the XOR on the return turns
         // that ground into 0. Leftover pixels in the new bitmap would give another value.
         BitBlt(other, 0, 0, kW, kH, fresh, 0, 0, SRCINVERT);
         return GetPixel(other, 6, 6) ^ RGB(90, 90, 90);
       }},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.name);
    {
      // A red bitmap of the same size goes just before the new one is made, so that memory used
      // again would show red instead of happening to be black.
      Canvas old(kW, kH, RGB(200, 10, 10));
    }
    Canvas other(kW, kH, RGB(90, 90, 90));
    HDC dc = CreateCompatibleDC(other.dc());
    // Created directly, since a Canvas paints its ground and would be the first use itself.
    HBITMAP fresh = CreateCompatibleBitmap(other.dc(), kW, kH);
    HGDIOBJ old = SelectObject(dc, fresh);
    EXPECT_EQ(u.first(dc, other.dc()), RGB(0, 0, 0));
    Pixels p = GetBitmapPixels(fresh);
    EXPECT_EQ(p.at(6, 6), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(fresh);
    DeleteDC(dc);
  }
}

// A bitmap of a megabyte and more has memory of its own, whole blocks of it, kept for the next
// large one when it goes: fresh, shared and reused it behaves as a small one does.
TEST(SharedSurface, LargeBitmapsBehaveAsSmallOnes) {
  // At four bytes a pixel, 640 x 420 takes 1,075,200 bytes, just over a megabyte (1,048,576), and
  // 513 x 2049 takes 4,204,548, a little past the 4,194,304 of 1024 x 1024. The first size is the
  // small one to compare with.
  for (auto [w, h] : {std::pair<int16_t, int16_t>{24, 16}, {640, 420}, {1024, 1024}, {513, 2049}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    for (int round = 0; round < 2; ++round) {  // the second takes the memory the first left
      {
        Canvas old(w, h, RGB(200, 10, 10));
        // Marks the last pixel, so the far end of the memory is used as well.
        SetPixel(old.dc(), w - 1, h - 1, RGB(1, 2, 3));
      }
      Canvas other(w, h, RGB(90, 90, 90));
      HDC dc = CreateCompatibleDC(other.dc());
      HBITMAP fresh = CreateCompatibleBitmap(other.dc(), w, h);
      HGDIOBJ before = SelectObject(dc, fresh);
      Pixels p = GetBitmapPixels(fresh);
      // Counts the black pixels over the whole bitmap, 384 for 24 x 16, so one left from the old
      // picture anywhere fails.
      EXPECT_EQ(std::count(p.data.begin(), p.data.end(), RGB(0, 0, 0)), static_cast<ptrdiff_t>(w) * h) << "black";
      SetPixel(dc, w - 1, h - 1, RGB(4, 5, 6));
      ASSERT_TRUE(BitBlt(other.dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY));
      EXPECT_TRUE(Shared(other));
      // The last pixel was set before the copy and must be in it; this first pixel is set after
      // the copy and must show on the source alone.
      SetPixel(dc, 0, 0, RGB(7, 8, 9));
      Pixels copy = other.pixels();
      EXPECT_EQ(copy.at(0, 0), RGB(0, 0, 0)) << "the copy keeps the picture it took";
      EXPECT_EQ(copy.at(w - 1, h - 1), RGB(4, 5, 6));
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(7, 8, 9));
      SelectObject(dc, before);
      DeleteObject(fresh);
      DeleteDC(dc);
    }
  }
}

}  // namespace
}  // namespace win16::test
