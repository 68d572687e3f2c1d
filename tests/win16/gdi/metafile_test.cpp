// Metafile DCs and the bytes they make: header, records, object table, handles, files and blocks.
#include "tests/win16/gdi/canvas.h"
#include "tests/win16/gdi/metafile_reader.h"
#include "win16/gdi/metafile.h"

#include "win16.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // getpid, truncate

namespace win16::test {
namespace {

constexpr WORD kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kCreateFont = 0x02FB, kSelect = 0x012D,
               kDelete = 0x01F0;

// The process id in front keeps two test runs on one machine from writing the same file.
std::string TempName(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MetaFileDc, IsAMetafileDeviceAndCountsAsObjects) {
  LiveCounts before = GetLiveCounts();
  HDC mf = CreateMetaFile(nullptr);
  ASSERT_NE(mf, 0);
  EXPECT_EQ(GetDeviceCaps(mf, TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(GetLiveCounts().deviceContexts, before.deviceContexts + 1);
  HMETAFILE h = CloseMetaFile(mf);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GetLiveCounts().deviceContexts, before.deviceContexts);
  EXPECT_EQ(GetLiveCounts().gdiObjects, before.gdiObjects + 1);
  EXPECT_FALSE(DeleteObject(h)) << "a metafile goes with DeleteMetaFile";
  EXPECT_EQ(CloseMetaFile(mf), 0) << "the DC is gone";
  EXPECT_TRUE(DeleteMetaFile(h));
  EXPECT_FALSE(DeleteMetaFile(h));
  EXPECT_EQ(GetLiveCounts(), before);
}

// A small metafile, byte by byte: objects made on first selection, a freed slot taken again by the
// next object, DWORD arguments low word first, the rest last argument first.
TEST(MetaFileBytes, HeaderRecordsObjectIndicesAndEnd) {
  LiveCounts before = GetLiveCounts();
  HPEN red = CreatePen(PS_DASH, 3, RGB(255, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  HDC mf = CreateMetaFile(nullptr);
  // Nothing is recorded for the stock pen the DC starts with. The first record is the create
  // record for `red`, written because it is selected here.
  HGDIOBJ stockPen = SelectObject(mf, red);
  EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
  SelectObject(mf, hatch);
  Rectangle(mf, 1, 2, 30, 40);
  // `red` already has slot 0, so selecting it again writes just a select record, with no second
  // create.
  EXPECT_EQ(SelectObject(mf, red), red);
  // Deletion succeeds though the pen is still selected: a metafile DC does not hold on to it,
  // unlike the canvas DC in the object tests. It writes a delete record for slot 0, the slot
  // `green` then takes.
  EXPECT_TRUE(DeleteObject(red));
  SelectObject(mf, green);
  SetTextColor(mf, RGB(1, 2, 3));
  PatBlt(mf, 5, 6, 7, 8, PATCOPY);
  TextOut(mf, 10, 20, "abc", 3);
  POINT triangle[] = {{0, 0}, {10, -1}, {5, 9}};
  Polygon(mf, triangle, 3);
  MoveTo(mf, 3, 4);
  LineTo(mf, -5, 6);
  // The two saves make levels 1 and 2. RestoreDC(1) goes back to the first and drops both, and is
  // recorded as a relative step: two saves back is -2, or 0xFFFE. The second RestoreDC(1) finds no
  // saved level, so `want` holds one restore record.
  SaveDC(mf);
  SaveDC(mf);
  RestoreDC(mf, 1);
  RestoreDC(mf, 1);
  // TakeBits uses up the handle and frees the block, so no DeleteMetaFile follows. The brushes are
  // deleted after closing, which is why no delete records for them stand at the end.
  MetaContents m = ReadMeta(TakeBits(CloseMetaFile(mf)));
  DeleteObject(hatch);
  DeleteObject(green);

  // Sizes count the three header words, so the pen record is 3 + 5 = 8. A colour takes two words,
  // low first: RGB(1, 2, 3) is 0x00030201 and is stored as 0x0201, 0x0003. PATCOPY, 0x00F00021,
  // becomes 0x0021, 0x00F0. Text is packed two characters to a word and padded, so "abc" fills
  // two.
  std::vector<MetaRecord> want = {
      {8, kCreatePen, {PS_DASH, 3, 0, 0x00FF, 0x0000}},
      {4, kSelect, {0}},
      {7, kCreateBrush, {BS_HATCHED, 0x0000, 0x00FF, HS_CROSS}},
      {4, kSelect, {1}},
      {7, 0x041B, {40, 30, 2, 1}},
      {4, kSelect, {0}},
      {4, kDelete, {0}},
      {7, kCreateBrush, {BS_SOLID, 0x8000, 0x0000, 0}},
      {4, kSelect, {0}},
      {5, 0x0209, {0x0201, 0x0003}},
      {9, 0x061D, {0x0021, 0x00F0, 8, 7, 6, 5}},
      {8, 0x0521, {3, 'a' | 'b' << 8, 'c', 20, 10}},
      {10, 0x0324, {3, 0, 0, 10, 0xFFFF, 5, 9}},
      {5, 0x0214, {4, 3}},
      {5, 0x0213, {6, 0xFFFB}},
      {3, 0x001E, {}},
      {3, 0x001E, {}},
      {4, 0x0127, {0xFFFE}},  // the first save, counted back from the latest
      {3, 0x0000, {}},
  };
  EXPECT_TRUE(m.complete);
  EXPECT_EQ(m.records, want);
  // Nine header words plus the 104 words of the records make 113, the size the header must give.
  uint32_t words = 9;
  for (const MetaRecord& r : want) words += r.size;
  EXPECT_EQ(m.type, 1);
  EXPECT_EQ(m.headerSize, 9);
  EXPECT_EQ(m.version, 0x0300);
  EXPECT_EQ(m.size, words);
  EXPECT_EQ(m.objects, 2) << "two slots were live at once";
  // The polygon is the longest record: 3 header words, the count, and two words for each of three
  // points.
  EXPECT_EQ(m.maxRecord, 10u);
  EXPECT_EQ(m.members, 0);
  EXPECT_EQ(GetLiveCounts(), before);
}

TEST(MetaFileBytes, FontRecordKeepsTheLogicalFont) {
  HFONT font = CreateFont(-200, 0, 900, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, PROOF_QUALITY, 0x22, "Arial");
  HDC mf = CreateMetaFile(nullptr);
  HGDIOBJ previous = SelectObject(mf, font);
  SelectObject(mf, previous);
  MetaContents m = ReadMeta(TakeBits(CloseMetaFile(mf)));
  DeleteObject(font);
  ASSERT_EQ(m.records.size(), 5u);
  const MetaRecord& r = m.records[0];
  EXPECT_EQ(r.function, kCreateFont);
  // 25 words follow the header: nine for the numeric fields, where byte-sized ones share a word,
  // then 16 for the 32-byte face name.
  ASSERT_EQ(r.size, 28u);
  EXPECT_EQ(static_cast<int16_t>(r.params[0]), -200);  // height
  EXPECT_EQ(r.params[2], 900);                          // escapement
  EXPECT_EQ(r.params[4], FW_BOLD);
  EXPECT_EQ(r.params[5] & 0xFF, 1) << "italic";
  EXPECT_EQ(r.params[8] >> 8, 0x22) << "pitch and family";
  std::string face;
  // Low byte first. All 32 bytes are compared, so stray bytes behind the name's end would fail the
  // test too.
  for (size_t i = 9; i < r.params.size(); ++i) face += {char(r.params[i] & 0xFF), char(r.params[i] >> 8)};
  EXPECT_EQ(face, std::string("Arial") + std::string(27, '\0'));
  // The stock font selected back enters the table as a font of its own.
  EXPECT_EQ(m.records[2].function, kCreateFont);
  // Selecting another font does not free slot 0. Without a DeleteObject the first font keeps it,
  // so the stock font gets slot 1.
  EXPECT_EQ(m.records[3], (MetaRecord{4, kSelect, {1}}));
  EXPECT_EQ(m.objects, 2);
}

// Fonts are stored as the layer draws them: full names with a style as the family with weight
// and italic, bitmap faces without the escapement they cannot draw.
TEST(MetaFileBytes, StyledFaceNamesBecomeFamilyWeightAndItalic) {
  struct Case {
    const char* face;
    int16_t weight, escapement;
    const char* wantFace;
    int16_t wantWeight;
    BYTE wantItalic;
    int16_t wantEscapement;
  };
  // The style in a name fills in a weight of 0 but does not replace a given one: "Arial Bold"
  // becomes FW_BOLD, while "Arial Bold Italic" keeps FW_HEAVY. "Nonesuch Bold" matches no known
  // family, so its name stays whole.
  const Case cases[] = {
      {"Arial Bold", 0, 0, "Arial", FW_BOLD, 0, 0},
      {"Arial Italic", 0, 900, "Arial", 0, 1, 900},
      {"Arial Bold Italic", FW_HEAVY, 0, "Arial", FW_HEAVY, 1, 0},
      {"Arial", FW_NORMAL, 0, "Arial", FW_NORMAL, 0, 0},
      {"Nonesuch Bold", 0, 0, "Nonesuch Bold", 0, 0, 0},
      // A bitmap face draws upright whatever the escapement; so must other readers.
      {"System", 0, 900, "System", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    HFONT font = CreateFont(-100, 0, c.escapement, 0, c.weight, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, c.face);
    HDC mf = CreateMetaFile(nullptr);
    SelectObject(mf, font);
    MetaContents m = ReadMeta(TakeBits(CloseMetaFile(mf)));
    DeleteObject(font);
    ASSERT_FALSE(m.records.empty());
    const std::vector<WORD>& p = m.records[0].params;
    ASSERT_EQ(p.size(), 25u);
    std::string face;
    for (size_t i = 9; i < p.size(); ++i) face += {char(p[i] & 0xFF), char(p[i] >> 8)};
    // `face` holds 32 bytes with its padding; c_str() ends the comparison at the first zero byte.
    EXPECT_EQ(face.c_str(), std::string(c.wantFace));
    EXPECT_EQ(static_cast<int16_t>(p[4]), c.wantWeight);
    EXPECT_EQ(p[5] & 0xFF, c.wantItalic);
    EXPECT_EQ(static_cast<int16_t>(p[2]), c.wantEscapement);
  }
}

TEST(MetaFileDc, SaveAndRestoreGiveBackTheSelections) {
  HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 0, 0)), b = CreatePen(PS_SOLID, 1, RGB(2, 0, 0));
  HPEN c = CreatePen(PS_SOLID, 1, RGB(3, 0, 0));
  HDC mf = CreateMetaFile(nullptr);
  SelectObject(mf, a);
  EXPECT_EQ(SaveDC(mf), 1);
  EXPECT_EQ(SelectObject(mf, b), a);
  // A negative level counts back from the latest save, so -1 undoes the one above. Without it the
  // next SelectObject would return `b`.
  EXPECT_TRUE(RestoreDC(mf, -1));
  EXPECT_EQ(SelectObject(mf, c), a) << "restored to what was selected at the save";
  DeleteMetaFile(CloseMetaFile(mf));
  for (HPEN pen : {a, b, c}) EXPECT_TRUE(DeleteObject(pen));
}

// Windows' records of SelectClipRgn: the region as an object of its own, in the lowest free slot,
// selected and deleted at once; removing the clip is not recorded.
TEST(MetaFileBytes, ClipRegionsAsRegionObjects) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HDC mf = CreateMetaFile(nullptr);
  SelectObject(mf, pen);
  // The hole splits the frame into three bands: rows 10 to 30 and 50 to 80 with one span, rows 30
  // to 50 with two.
  HRGN frame = CreateRectRgn(10, 10, 100, 80), hole = CreateRectRgn(30, 30, 50, 50);
  CombineRgn(frame, frame, hole, RGN_DIFF);
  EXPECT_EQ(SelectClipRgn(mf, frame), COMPLEXREGION);
  // Taking the clip away and clipping to nothing differ: this call leaves no record, while the
  // empty region below is recorded with no scans and zero bounds.
  EXPECT_EQ(SelectClipRgn(mf, 0), SIMPLEREGION);
  HRGN empty = CreateRectRgn(0, 0, 0, 0), dot = CreateRectRgn(5, 6, 7, 8);
  EXPECT_EQ(SelectClipRgn(mf, empty), NULLREGION);
  EXPECT_EQ(SelectClipRgn(mf, dot), SIMPLEREGION);
  LineTo(mf, 3, 3);
  for (HRGN r : {frame, hole, empty, dot}) DeleteObject(r);
  MetaContents m = ReadMeta(TakeBits(CloseMetaFile(mf)));
  DeleteObject(pen);
  // The region's size word is two more than the bytes its params take: 11 words are 22 bytes, and
  // it says 0x18, or 24. Each scan is its coordinate count, top, bottom, the left and right of
  // each span, and the count again; `dot` gives 2, 6, 8, 5, 7, 2. The pen holds slot 0, so the
  // regions take slot 1 in turn.
  std::vector<MetaRecord> want = {
      {8, kCreatePen, {0, 1, 0, 0, 0}},
      {4, kSelect, {0}},
      {34, 0x06FF, {0, 6, 0x02F6, 0, 0x40, 3, 4, 10, 10, 100, 80,  // header: size, scans, widest, bounds
                    2, 10, 30, 10, 100, 2,                        // one span per scan...
                    4, 30, 50, 10, 30, 50, 100, 4,                // ...two beside the hole
                    2, 50, 80, 10, 100, 2}},
      {4, kSelect, {1}},
      {4, kDelete, {1}},
      {14, 0x06FF, {0, 6, 0x02F6, 0, 0x18, 0, 0, 0, 0, 0, 0}},
      {4, kSelect, {1}},
      {4, kDelete, {1}},
      {20, 0x06FF, {0, 6, 0x02F6, 0, 0x24, 1, 2, 5, 6, 7, 8, 2, 6, 8, 5, 7, 2}},
      {4, kSelect, {1}},
      {4, kDelete, {1}},
      {5, 0x0213, {3, 3}},
      {3, 0, {}},
  };
  EXPECT_EQ(m.records, want);
  EXPECT_EQ(m.objects, 2) << "the region's slot counts";
}

// ExtTextOut keeps its options, its rectangle when they use it, and its spacing; TextOut stays
// META_TEXTOUT.
TEST(MetaFileBytes, ExtTextOutWithRectangleAndSpacing) {
  HDC mf = CreateMetaFile(nullptr);
  const int16_t spacing[] = {10, 12, 14};
  EXPECT_TRUE(ExtTextOut(mf, 10, 20, 0, nullptr, "Abc", 3, spacing));
  RECT opaque{5, 30, 80, 50}, clipped{5, 50, 80, 70};
  const int16_t nine[] = {9, 9}, odd[] = {7, 8, 9};
  EXPECT_TRUE(ExtTextOut(mf, 10, 40, ETO_OPAQUE, &opaque, "xy", 2, nine));
  EXPECT_TRUE(ExtTextOut(mf, 10, 60, ETO_CLIPPED, &clipped, "Odd", 3, odd));
  // A rectangle passed without an option that uses it is dropped: this record is 3 + 4 + 2 = 9
  // words, with no room for `opaque`.
  EXPECT_TRUE(ExtTextOut(mf, 10, 80, 0, &opaque, "Abcd", 4, nullptr));
  EXPECT_TRUE(TextOut(mf, 10, 100, "Hello", 5));
  MetaContents m = ReadMeta(TakeBits(CloseMetaFile(mf)));
  // y comes before x, then count and options, but the rectangle runs left, top, right, bottom. An
  // odd text is padded to a whole word, so the spacing starts on one: "Odd" is 0x644F, 0x0064,
  // then 7, 8, 9. TextOut puts its position after the text instead.
  std::vector<MetaRecord> want = {
      {12, 0x0A32, {20, 10, 3, 0, 0x6241, 0x0063, 10, 12, 14}},
      {14, 0x0A32, {40, 10, 2, ETO_OPAQUE, 5, 30, 80, 50, 0x7978, 9, 9}},
      {16, 0x0A32, {60, 10, 3, ETO_CLIPPED, 5, 50, 80, 70, 0x644F, 0x0064, 7, 8, 9}},
      {9, 0x0A32, {80, 10, 4, 0, 0x6241, 0x6463}},
      {9, 0x0521, {5, 0x6548, 0x6C6C, 0x006F, 100, 10}},
      {3, 0, {}},
  };
  EXPECT_EQ(m.records, want);
}

TEST(MetaFileBits, RoundTripThroughAGlobalBlock) {
  LiveCounts before = GetLiveCounts();
  HDC mf = CreateMetaFile(nullptr);
  Rectangle(mf, 0, 0, 5, 5);
  HMETAFILE h = CloseMetaFile(mf);
  HGLOBAL mem = GetMetaFileBits(h);
  ASSERT_NE(mem, 0);
  EXPECT_FALSE(DeleteMetaFile(h)) << "the handle went with its bits";
  EXPECT_EQ(GetLiveCounts().globalBlocks, before.globalBlocks + 1);
  // Copied out before SetMetaFileBits takes the block over.
  const uint8_t* p = ResolveFar<uint8_t>(GlobalLock(mem), GlobalSize(mem));
  std::vector<uint8_t> bytes(p, p + GlobalSize(mem));
  GlobalUnlock(mem);
  HMETAFILE again = SetMetaFileBits(mem);
  ASSERT_NE(again, 0);
  EXPECT_EQ(GetLiveCounts().globalBlocks, before.globalBlocks) << "the block became the metafile";
  EXPECT_EQ(TakeBits(again), bytes);
  EXPECT_EQ(GetLiveCounts(), before);
}

// A global block holds 64 KB at most here; a larger metafile keeps its handle.
TEST(MetaFileBits, MoreThanOneSegmentStaysAMetafile) {
  LiveCounts before = GetLiveCounts();
  HDC mf = CreateMetaFile(nullptr);
  // 5000 records of 14 bytes are 70,000 bytes, past the 65,536 a block holds. The refusal must
  // leave the handle usable, which playing and deleting it below shows.
  for (int16_t i = 0; i < 5000; ++i) Rectangle(mf, i, 0, 10, 10);  // 14 bytes each
  HMETAFILE h = CloseMetaFile(mf);
  EXPECT_EQ(GetMetaFileBits(h), 0);
  Canvas canvas(10, 10);
  EXPECT_TRUE(PlayMetaFile(canvas.dc(), h));
  EXPECT_TRUE(DeleteMetaFile(h));
  EXPECT_EQ(GetLiveCounts().globalBlocks, before.globalBlocks);
}

TEST(MetaFileBits, BlocksThatAreNoMetafileAreRefused) {
  struct Case {
    const char* name;
    std::vector<WORD> words;
  };
  // Each case but the first is a nine-word header with a bare end record, 12 words, and one field
  // changed, so that field alone can be the reason for the refusal. The first has three words
  // where the header needs nine.
  const Case cases[] = {
      {"too short", {1, 9, 0x300}},
      {"header size not 9", {1, 8, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0}},
      {"type 3", {3, 9, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0}},
      {"size beyond the block", {1, 9, 0x300, 13, 0, 0, 3, 0, 0, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(c.words.size() * 2));
    // The length given to ResolveFar counts WORDs, while GlobalAlloc and memcpy count bytes: 12
    // words, 24 bytes.
    std::memcpy(ResolveFar<WORD>(GlobalLock(mem), static_cast<DWORD>(c.words.size())), c.words.data(),
                c.words.size() * 2);
    GlobalUnlock(mem);
    EXPECT_EQ(SetMetaFileBits(mem), 0);
    EXPECT_EQ(GlobalFree(mem), 0) << "a refused block stays the caller's";
  }
}

TEST(MetaFileFiles, PlaceableHeaderAndChecksum) {
  HDC mf = CreateMetaFile(nullptr);
  Rectangle(mf, 0, 0, 4320, 2880);
  HMETAFILE h = CloseMetaFile(mf);
  std::string name = TempName("placeable.wmf");
  ASSERT_TRUE(WritePlaceableMetaFile(h, name, RECT{0, 0, 4320, 2880}, kUnitsPerInch720Per25Mm));
  std::vector<uint8_t> file = ReadFile(name);
  ASSERT_GT(file.size(), 22u);
  EXPECT_EQ(DwordAt(file, 0), 0x9AC6CDD7u);
  EXPECT_EQ(WordAt(file, 4), 0);
  EXPECT_EQ(WordAt(file, 6), 0);
  EXPECT_EQ(WordAt(file, 8), 0);
  EXPECT_EQ(WordAt(file, 10), 4320);
  EXPECT_EQ(WordAt(file, 12), 2880);
  // 720 units for 25 mm make 720 * 25.4 / 25 = 731.52 to the inch, rounded to 732.
  EXPECT_EQ(WordAt(file, 14), 732);
  EXPECT_EQ(DwordAt(file, 16), 0u);
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
  WORD sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= WordAt(file, i);
  EXPECT_EQ(WordAt(file, 20), sum);
  // GetMetaFile reads the metafile behind the placement header.
  HMETAFILE read = GetMetaFile(name.c_str());
  ASSERT_NE(read, 0);
  // Both handles must give the bytes behind the 22-byte placement header. `h` also shows that
  // writing the file left the metafile in memory usable.
  std::vector<uint8_t> body(file.begin() + 22, file.end());
  EXPECT_EQ(TakeBits(read), body);
  EXPECT_EQ(TakeBits(h), body);
  std::filesystem::remove(name);
}

TEST(MetaFileFiles, DiskMetafilesAndCopies) {
  LiveCounts before = GetLiveCounts();
  std::string name = TempName("disk.wmf"), copyName = TempName("copy.wmf");
  HDC mf = CreateMetaFile(name.c_str());
  ASSERT_NE(mf, 0);
  Rectangle(mf, 1, 1, 9, 9);
  HMETAFILE h = CloseMetaFile(mf);
  ASSERT_NE(h, 0);
  std::vector<uint8_t> disk = ReadFile(name);
  EXPECT_EQ(WordAt(disk, 0), 2) << "a disk metafile";
  HMETAFILE copy = CopyMetaFile(h, copyName.c_str());
  EXPECT_EQ(ReadFile(copyName), disk);
  HMETAFILE memory = CopyMetaFile(h, nullptr);
  std::vector<uint8_t> inMemory = TakeBits(memory);
  EXPECT_EQ(WordAt(inMemory, 0), 1) << "a memory copy";
  // The type word, bytes 0 and 1, is 2 on disk and 1 in memory, so the comparison starts behind
  // it.
  EXPECT_TRUE(std::equal(inMemory.begin() + 2, inMemory.end(), disk.begin() + 2));
  HMETAFILE read = GetMetaFile(name.c_str());
  EXPECT_EQ(TakeBits(read), disk);
  EXPECT_EQ(GetMetaFile(TempName("missing.wmf").c_str()), 0);
  EXPECT_EQ(CreateMetaFile(TempName("no-such-folder/x.wmf").c_str()), 0);
  DeleteMetaFile(copy);
  DeleteMetaFile(h);
  std::filesystem::remove(name);
  std::filesystem::remove(copyName);
  EXPECT_EQ(GetLiveCounts(), before);
}

// A file that is no regular file, or larger than a metafile can be, is refused at once, as a bad
// file is: a FIFO is never waited on, a device never read without end.
TEST(MetaFileFiles, OnlyRegularFilesOfBoundedSizeAreRead) {
  LiveCounts before = GetLiveCounts();
  HDC mf = CreateMetaFile(nullptr);
  Rectangle(mf, 1, 1, 9, 9);
  HMETAFILE h = CloseMetaFile(mf);
  const off_t bound = static_cast<off_t>(22 + gdi::kMaxMetaFileBytes);
  std::string fifo = TempName("fifo.wmf"), folder = TempName("folder.wmf");
  // Nothing opens the writing end, so a plain blocking open for reading would hang the test rather
  // than fail it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  struct Case {
    std::string name;
    off_t size;  // a valid placeable metafile, its file then grown to this size; 0: left alone
    bool read;
  };
  const Case cases[] = {
      {fifo, 0, false},
      {folder, 0, false},
      {"/dev/zero", 0, false},
      {TempName("at-bound.wmf"), bound, true},
      {TempName("past-bound.wmf"), bound + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size) {
      ASSERT_TRUE(WritePlaceableMetaFile(h, c.name, RECT{0, 0, 10, 10}, kUnitsPerInch720Per25Mm));
      // truncate() fills the added part with zero bytes, and the size in the metafile's header
      // stays as written. The file at the bound is thus a valid metafile with a tail to ignore,
      // and one byte more is refused for its length alone.
      ASSERT_EQ(truncate(c.name.c_str(), c.size), 0);
    }
    HMETAFILE read = GetMetaFile(c.name.c_str());
    EXPECT_EQ(read != 0, c.read);
    if (read) DeleteMetaFile(read);
    // Just the files made in this loop go here. /dev/zero has to stay, and the FIFO and the folder
    // are removed below.
    if (c.size) std::filesystem::remove(c.name);
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(folder);
  DeleteMetaFile(h);
  EXPECT_EQ(GetLiveCounts(), before);
}

}  // namespace
}  // namespace win16::test
