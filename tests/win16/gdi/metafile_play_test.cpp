// PlayMetaFile: a recorded sequence played onto a memory DC paints what the same calls paint
// drawn directly, and the player leaves no object behind, also on malformed metafiles.
#include "tests/win16/gdi/canvas.h"
#include "tests/win16/gdi/metafile_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace win16::test {
namespace {

// Everything a chart does to a DC, and a little more: pens, solid and hatched brushes, polygons,
// lines, rectangles, fills, clipping, saved states, a mapping and rotated text.
void DrawScene(HDC dc) {
  HRGN chart = CreateRectRgn(4, 4, 196, 146);
  SelectClipRgn(dc, chart);
  DeleteObject(chart);
  HBRUSH back = CreateSolidBrush(RGB(250, 240, 200));
  RECT all{0, 0, 200, 150};
  FillRect(dc, &all, back);
  DeleteObject(back);

  HPEN wide = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  HPEN dashed = CreatePen(PS_DASH, 0, RGB(0, 0, 160));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0));
  HGDIOBJ oldPen = SelectObject(dc, wide);
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  Rectangle(dc, 10, 10, 60, 50);
  SelectObject(dc, hatch);
  SetBkColor(dc, RGB(220, 220, 255));
  SetBkMode(dc, OPAQUE);
  POINT triangle[] = {{70, 50}, {95, 8}, {120, 50}};
  Polygon(dc, triangle, 3);
  SetBkMode(dc, TRANSPARENT);
  SetPolyFillMode(dc, WINDING);
  POINT star[] = {{150, 10}, {165, 50}, {130, 25}, {170, 25}, {135, 50}};
  Polygon(dc, star, 5);
  SelectObject(dc, dashed);
  POINT zigzag[] = {{10, 60}, {30, 80}, {50, 60}, {70, 80}, {90, 60}};
  Polyline(dc, zigzag, 5);
  MoveTo(dc, 10, 90);
  LineTo(dc, 190, 95);
  PatBlt(dc, 100, 60, 30, 10, PATCOPY);
  PatBlt(dc, 140, 60, 20, 20, DSTINVERT);

  // A saved state with its own mapping and clip, gone again at the restore.
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 400, 300);
  SetViewportOrg(dc, 100, 100);
  SetViewportExt(dc, 200, 150);
  IntersectClipRect(dc, 0, 0, 120, 80);
  SelectObject(dc, yellow);
  SelectObject(dc, wide);
  Rectangle(dc, 10, 10, 200, 60);
  RestoreDC(dc, -1);
  Rectangle(dc, 170, 100, 190, 140);

  HFONT up = CreateFont(-14, 0, 900, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "Arial");
  HFONT flat = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "Arial Bold Italic");
  HGDIOBJ oldFont = SelectObject(dc, up);
  SetTextColor(dc, RGB(160, 0, 160));
  TextOut(dc, 20, 140, "Up 90", 5);
  // A bitmap face asked for 90 degrees draws upright.
  HFONT raster = CreateFont(-13, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, "System");
  SelectObject(dc, raster);
  TextOut(dc, 40, 100, "R", 1);
  SelectObject(dc, flat);
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  SetBkMode(dc, OPAQUE);
  TextOut(dc, 110, 130, "Centre", 6);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {HGDIOBJ(up), HGDIOBJ(flat), HGDIOBJ(raster), HGDIOBJ(wide), HGDIOBJ(dashed), HGDIOBJ(yellow),
                    HGDIOBJ(hatch)})
    DeleteObject(o);
}

int Differences(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.data.size(); ++i) n += a.data[i] != b.data[i];
  return n;
}

HMETAFILE RecordScene() {
  HDC mf = CreateMetaFile(nullptr);
  DrawScene(mf);
  return CloseMetaFile(mf);
}

TEST(PlayMetaFile, PaintsWhatTheCallsPaintDirectly) {
  LiveCounts before = GetLiveCounts();
  {
    Canvas direct(200, 150, RGB(128, 128, 128));
    DrawScene(direct.dc());
    HMETAFILE h = RecordScene();
    Canvas played(200, 150, RGB(128, 128, 128));
    EXPECT_TRUE(PlayMetaFile(played.dc(), h));
    EXPECT_EQ(Differences(direct.pixels(), played.pixels()), 0);
    // Played twice onto one DC, the second pass starts from the DC's own state again.
    EXPECT_TRUE(PlayMetaFile(played.dc(), h));
    EXPECT_EQ(GetBkMode(played.dc()), OPAQUE);
    EXPECT_EQ(GetMapMode(played.dc()), MM_TEXT);
    EXPECT_TRUE(DeleteMetaFile(h));
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

// Played into a second metafile, then onto a bitmap, the picture is still the same.
TEST(PlayMetaFile, IntoAnotherMetafile) {
  LiveCounts before = GetLiveCounts();
  {
    HMETAFILE first = RecordScene();
    HDC mf = CreateMetaFile(nullptr);
    EXPECT_TRUE(PlayMetaFile(mf, first));
    HMETAFILE second = CloseMetaFile(mf);
    Canvas a(200, 150), b(200, 150);
    PlayMetaFile(a.dc(), first);
    PlayMetaFile(b.dc(), second);
    EXPECT_EQ(Differences(a.pixels(), b.pixels()), 0);
    DeleteMetaFile(first);
    DeleteMetaFile(second);
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

// The screen and a printer page show the played metafile as they show the calls themselves.
TEST(PlayMetaFile, OntoTheScreenAndAPrinter) {
  LiveCounts before = GetLiveCounts();
  HMETAFILE h = RecordScene();
  struct Case {
    const char* name;
    HDC (*open)();
    void (*close)(HDC);
  };
  const Case cases[] = {
      {"screen", [] { return GetDC(0); }, [](HDC dc) { ReleaseDC(0, dc); }},
      {"printer", [] { return CreateDC("PSCRIPT", "Printer", "unused.png", nullptr); }, [](HDC dc) { DeleteDC(dc); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDisplay(GetDisplay());
    HDC direct = c.open();
    DrawScene(direct);
    Pixels want = GetDCPixels(direct);
    c.close(direct);
    SetDisplay(GetDisplay());  // a white screen again
    HDC played = c.open();
    EXPECT_TRUE(PlayMetaFile(played, h));
    EXPECT_EQ(Differences(want, GetDCPixels(played)), 0);
    c.close(played);
  }
  SetDisplay(GetDisplay());
  DeleteMetaFile(h);
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

// An object the metafile deletes while it is selected is swapped for a stock one first, so the
// player's delete succeeds.
TEST(PlayMetaFile, DeletingASelectedObjectLeavesNothing) {
  LiveCounts before = GetLiveCounts();
  {
    HDC mf = CreateMetaFile(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(mf, pen);
    DeleteObject(pen);
    Rectangle(mf, 0, 0, 10, 10);
    HMETAFILE h = CloseMetaFile(mf);
    Canvas canvas(12, 12);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), h));
    EXPECT_EQ(canvas.pixels().at(0, 0), RGB(0, 0, 0)) << "drawn with the stock pen";
    DeleteMetaFile(h);
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

HMETAFILE FromWords(const std::vector<WORD>& records) {
  std::vector<WORD> words = {1, 9, 0x0300, 0, 0, 2, 0, 0, 0};
  words.insert(words.end(), records.begin(), records.end());
  words[3] = static_cast<WORD>(words.size());
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(words.size() * 2));
  std::memcpy(ResolveFar<WORD>(GlobalLock(mem), static_cast<DWORD>(words.size())), words.data(), words.size() * 2);
  GlobalUnlock(mem);
  return SetMetaFileBits(mem);
}

// Metafiles from elsewhere may clip with a region object; it is clipped to as the same region
// selected directly, scaled by the DC's mapping.
TEST(PlayMetaFile, ClipRegionObjects) {
  // An L: rows 2..5 from x 1 to 9, rows 5..9 from x 1 to 4 and 6 to 9.
  const std::vector<WORD> region = {
      0, 6, 0, 0, 0, 2, 4, 1, 2, 9, 9,   // header: two scans, bounds (1, 2)-(9, 9)
      2, 2, 5, 1, 9, 2,                  // one span
      4, 5, 9, 1, 4, 6, 9, 4,            // two spans
  };
  std::vector<WORD> records = {static_cast<WORD>(3 + region.size()), 0, 0x06FF};
  records.insert(records.end(), region.begin(), region.end());
  std::vector<WORD> tail = {4, 0, 0x012C, 0,                              // select it as the clip
                            9, 0, 0x061D, 0x0042, 0x0000, 20, 20, 0, 0,   // BLACKNESS over all
                            4, 0, 0x01F0, 0, 3, 0, 0};                    // delete, end
  records.insert(records.end(), tail.begin(), tail.end());
  LiveCounts before = GetLiveCounts();
  {
    HMETAFILE h = FromWords(records);
    ASSERT_NE(h, 0);
    Canvas played(24, 24), direct(24, 24);
    SetMapMode(played.dc(), MM_ANISOTROPIC);
    SetWindowExt(played.dc(), 1, 1);
    SetViewportExt(played.dc(), 2, 2);
    EXPECT_TRUE(PlayMetaFile(played.dc(), h));
    HRGN top = CreateRectRgn(2, 4, 18, 10), left = CreateRectRgn(2, 10, 8, 18), right = CreateRectRgn(12, 10, 18, 18);
    CombineRgn(top, top, left, RGN_OR);
    CombineRgn(top, top, right, RGN_OR);
    SelectClipRgn(direct.dc(), top);
    PatBlt(direct.dc(), 0, 0, 24, 24, BLACKNESS);
    for (HRGN r : {top, left, right}) DeleteObject(r);
    EXPECT_EQ(played.Picture(), direct.Picture());
    EXPECT_EQ(direct.Count(RGB(0, 0, 0)), 16 * 6 + 2 * 6 * 8);
    DeleteMetaFile(h);
  }
  EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
}

TEST(PlayMetaFile, MalformedRecordsStopThePlayWithoutLeaks) {
  struct Case {
    const char* name;
    std::vector<WORD> records;
    BOOL played;
  };
  // A pen made in slot 0 and selected, then the record under test.
  const std::vector<WORD> pen = {8, 0, 0x02FA, 0, 1, 0, 0x00FF, 0, 4, 0, 0x012D, 0};
  auto with = [&](std::vector<WORD> tail) {
    std::vector<WORD> all = pen;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const Case cases[] = {
      {"well formed", with({7, 0, 0x041B, 9, 9, 0, 0, 3, 0, 0}), TRUE},
      {"record longer than the metafile", with({40, 0, 0x041B, 9, 9, 0, 0, 3, 0, 0}), FALSE},
      {"record size below 3", with({2, 0, 0x041B, 3, 0, 0}), FALSE},
      {"no end record", with({7, 0, 0x041B, 9, 9, 0, 0}), FALSE},
      {"polygon with more points than words", with({6, 0, 0x0324, 5, 1, 1, 3, 0, 0}), FALSE},
      {"text longer than its record", with({7, 0, 0x0521, 40, 0x4141, 0, 0, 3, 0, 0}), FALSE},
      {"rectangle without its corners", with({5, 0, 0x041B, 9, 9, 3, 0, 0}), FALSE},
      {"select and delete of slots never made", with({4, 0, 0x012D, 7, 4, 0, 0x01F0, 9, 3, 0, 0}), TRUE},
      {"unknown record skipped", with({4, 0, 0x0777, 1, 3, 0, 0}), TRUE},
      {"region scan past its record", with({17, 0, 0x06FF, 0, 6, 0, 0, 0, 1, 2, 0, 0, 9, 9, 4, 0, 9, 3, 0, 0}),
       FALSE},
      {"region of another object type", with({14, 0, 0x06FF, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}), FALSE},
  };
  LiveCounts before = GetLiveCounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMETAFILE h = FromWords(c.records);
    ASSERT_NE(h, 0);
    {
      Canvas canvas(10, 10);
      EXPECT_EQ(PlayMetaFile(canvas.dc(), h), c.played);
    }
    DeleteMetaFile(h);
    EXPECT_EQ(GetLiveCounts(), before) << DescribeLiveCounts(GetLiveCounts());
  }
}

}  // namespace
}  // namespace win16::test
