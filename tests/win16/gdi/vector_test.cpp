// The vector printer: its device, its documents and pages as files, their fonts, and failures
// that leave no file behind.
#include "win16/gdi/font/font_engine.h"
#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/gdi.h"
#include "win16/gdi/vector/vector_device.h"

#include "tests/support/png_read.h"

#include "win16.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>

#include <fcntl.h>   // open
#include <unistd.h>  // getpid, close

namespace win16::test {
namespace {

namespace fs = std::filesystem;

// A directory of its own per test, so what a document leaves behind can be listed.
class VectorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test processes that run at the same time
    // out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("vector_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was killed may have left a directory of this
    // name. The tests compare whole listings and need it empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // The printer settings outlive the fixture. Without this reset, a test that sets no page size
    // would print on the page of the test before it.
    SetVectorPrinter(VectorPrinterSettings{});
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before they can
    // be compared with a literal list. The order is by byte: "chart-2.svg" comes before
    // "chart.svg" because '-' is 0x2D and '.' is 0x2E.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads the whole file unchanged, in binary mode. A file that cannot be opened gives an empty
  // string, so a missing document shows up as a failed content check and not as an error here.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

// One page with a polygon, a dashed line and a text in Arial.
void DrawScene(HDC dc) {
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  HPEN pen = CreatePen(PS_DASH, 0, RGB(0, 0, 255));
  // The objects selected before are kept because a pen, brush or font must be out of the DC before
  // it is deleted. The end of the function selects them back first and deletes afterwards.
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  // The DC keeps its default mapping, so these are device units of 1/720 inch. The corner (100,
  // 200) lies 10 and 20 points from the page's corner, which is where the SVG test looks for it.
  POINT triangle[3] = {{100, 200}, {300, 200}, {200, 400}};
  Polygon(dc, triangle, 3);
  MoveTo(dc, 100, 500);
  LineTo(dc, 900, 500);
  // A negative height asks for the size of the characters without their internal leading: 100
  // units at 720 per inch are 10 points.
  HFONT font = CreateFont(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  TextOut(dc, 100, 600, "Hello", 5);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(font);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(VectorFiles, IsAPrinterWhoseResolutionIsTheRasterPrintersScaled) {
  struct Case {
    const char* driver;
    int16_t widthMm, heightMm, horzRes, vertRes;
  };
  // The expected sizes are cut off, not rounded: 210 mm x 720 / 25.4 is 5952.76 and gives 5952,
  // and 150 mm is 4251.97 and gives 4251. The last case also shows that the driver's name is
  // matched whatever its case.
  const Case cases[] = {{"PDF", 210, 297, 5952, 8418}, {"SVG", 210, 297, 5952, 8418}, {"pdf", 150, 130, 4251, 3685}};
  HDC raster = CreateDC("PSCRIPT", "Printer", Path("r.png").c_str(), nullptr);
  // The same whole-number formula is applied to the vector DC below. There 5952 x 25 / 210 and
  // 4251 x 25 / 150 both come to 708, and 708 x 5 equals 295 x 12. Comparing the products keeps
  // the ratio of 2.4 exact without fractions.
  int32_t rasterRes = GetDeviceCaps(raster, HORZRES) * 25 / GetDeviceCaps(raster, HORZSIZE);
  DeleteDC(raster);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver + std::to_string(c.widthMm));
    SetVectorPrinter(VectorPrinterSettings{c.widthMm, c.heightMm});
    HDC dc = CreateDC(c.driver, "KDX", Path("x.pdf").c_str(), nullptr);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 720);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 720);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.widthMm);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzRes);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertRes);
    // Pixels per 25 mm, the resolution charts are laid out with: 708 = 2.4 x 295.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES) * 25 / GetDeviceCaps(dc, HORZSIZE) * 5, rasterRes * 12);
    DeleteDC(dc);
  }
  EXPECT_TRUE(Listing().empty());  // a DC alone writes nothing
}

TEST_F(VectorFiles, APdfDocumentHoldsOnePagePerEndPage) {
  SetVectorPrinter(VectorPrinterSettings{150, 130});
  std::string out = Path("three.pdf");
  HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  for (int page = 0; page < 3; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    DrawScene(dc);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_FALSE(fs::exists(out)) << "the document appears only when it is complete";
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  DeleteDC(dc);

  EXPECT_EQ(Listing(), std::vector<std::string>{"three.pdf"});
  std::string pdf = Read(out);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  std::smatch count;
  ASSERT_TRUE(std::regex_search(pdf, count, std::regex(R"(/Type /Pages[^>]*/Count (\d+))")));
  EXPECT_EQ(count[1], "3");
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 425.19685 368.503937 ]"), std::string::npos);  // 150 x 130 mm
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::others_read, fs::perms::others_read);
  // Its structure as an independent reader checks it, and its texts as another reads them, a page each.
  std::string check = "qpdf --check '" + out + "' >'" + Path("check.txt") + "' 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << Read(Path("check.txt")) << " (Debian's qpdf)";
  std::string text = "pdftotext '" + out + "' '" + Path("text.txt") + "'";
  ASSERT_EQ(std::system(text.c_str()), 0) << text;
  EXPECT_EQ(Read(Path("text.txt")), "Hello\n\n\f" "Hello\n\n\f" "Hello\n\n\f");
}

// An SVG page's larger bitmaps are PNG images of the module's own making, read back here by
// libpng: the box's pixels, white where the box reaches beyond the source.
TEST_F(VectorFiles, ImagesAsPngReadBackAsTheirPixels) {
  gdi::Surface source(70, 40, false, 0);
  for (int32_t y = 0; y < source.height; ++y)
    for (int32_t x = 0; x < source.width; ++x) source.Row(y)[x] = RGB(x * 3, y * 5, (x * y) & 0xFF);
  const gdi::Box from{-5, 10, 60, 45};
  { std::ofstream(Path("image.png"), std::ios::binary) << gdi::vector::PngOf(source, from); }
  Pixels read = ::test::ReadPng(Path("image.png"));
  ASSERT_EQ(read.width, 65);
  ASSERT_EQ(read.height, 35);
  for (int32_t y = 0; y < read.height; ++y)
    for (int32_t x = 0; x < read.width; ++x) {
      int32_t sx = from.left + x, sy = from.top + y;
      COLORREF want = sx >= 0 && sy < source.height ? RGB(sx * 3, sy * 5, (sx * sy) & 0xFF) : RGB(255, 255, 255);
      ASSERT_EQ(read.at(x, y), want) << x << "," << y;
    }
}

// The vector writers' numbers, written without printf, as printf writes them: whole numbers
// without a point, else at most two decimals with no trailing zero.
TEST(VectorNumbers, AreWrittenAsPrintfWritesThem) {
  auto reference = [](double v) {
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;
    char buffer[512];
    if (r == std::floor(r) && std::fabs(r) < 1e9) {
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(r));
      return std::string(buffer);
    }
    std::snprintf(buffer, sizeof buffer, "%.2f", r);
    char* end = buffer + std::strlen(buffer);
    while (end[-1] == '0') *--end = 0;
    return std::string(buffer);
  };
  std::vector<double> values = {0, -0.0, 0.004, -0.004, 0.005, -0.005, 1.2, -1.2, 2.4, 43.2, 501.2, 0.1, 0.15, 99.995,
                                -99.995, 999999999.994, -999999999.996, 1e9, 123456789.12, 1e12 + 0.5, -1e14,
                                3685.03937};
  std::mt19937 random(1994);
  std::uniform_real_distribution<double> small(-10, 10), device(-40000, 40000);
  for (int i = 0; i < 100000; ++i) values.push_back(i % 2 ? small(random) : device(random));
  // Hundredths and their halves, where rounding decides.
  for (int i = -30000; i <= 30000; ++i) values.push_back(i / 200.0);
  for (double v : values) {
    std::string fast;
    gdi::vector::AppendNumber(fast, v);
    ASSERT_EQ(fast, reference(v)) << std::hexfloat << v;
  }
}

// The document's name becomes the PDF's title, its Windows-1252 text as Unicode.
TEST_F(VectorFiles, TheDocumentNameIsThePdfsTitle) {
  std::string out = Path("named.pdf");
  HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
  // The hexadecimal escape ends at the 't', which is no hexadecimal digit. The byte E4 is the
  // a-umlaut in Windows-1252 and must come out as the UTF-16 unit 00E4.
  const char name[] = "Ums\xE4tze 1994";
  // DOCINFO carries the name as a far pointer, so the text has to lie in global memory. The size
  // of the array counts the closing zero: 12 characters make 13 bytes.
  HGLOBAL block = GlobalAlloc(GHND, sizeof name);
  FARPTR far = GlobalLock(block);
  std::memcpy(ResolveFar<char>(far, sizeof name), name, sizeof name);
  DOCINFO info{sizeof(DOCINFO), far, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  GlobalUnlock(block);
  GlobalFree(block);  // StartDoc keeps its own copy
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string pdf = Read(out);
  // "Umsätze 1994" in UTF-16 with its byte-order mark.
  EXPECT_NE(pdf.find("/Title <FEFF0055006D007300E40074007A006500200031003900390034>"), std::string::npos)
      << pdf.substr(pdf.find("/Title"), 80);
}

TEST_F(VectorFiles, SvgPagesAreFilesNamedAsTheRasterPrintersPages) {
  SetVectorPrinter(VectorPrinterSettings{150, 130});
  std::string out = Path("chart.svg");
  HDC dc = CreateDC("SVG", "KDX", out.c_str(), nullptr);
  // The document's name, in global memory as a host hands it over, is the page's title.
  const char name[] = "Sales & <costs>";
  HGLOBAL block = GlobalAlloc(GHND, sizeof name);
  FARPTR far = GlobalLock(block);
  std::memcpy(ResolveFar<char>(far, sizeof name), name, sizeof name);
  DOCINFO info{sizeof(DOCINFO), far, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    DrawScene(dc);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"chart-2.svg", "chart.svg"}));
  for (const char* name : {"chart.svg", "chart-2.svg"}) {
    SCOPED_TRACE(name);
    std::string svg = Read(Path(name));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(R"(width="425.2pt" height="368.5pt" viewBox="0 0 4251.97 3685.04")"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // The triangle in device units of 1/720 inch, a tenth of a point each, filled red.
    std::smatch fill;
    ASSERT_TRUE(std::regex_search(svg, fill, std::regex(R"re(<path class="(k[0-9]+)" d="M100 200 300 200 200 400z"/>)re")));
    EXPECT_NE(svg.find("." + fill[1].str() + "{fill-rule:evenodd;fill:#f00}"), std::string::npos);
    // The raster pen's dash of 18 dots on and 6 off, a dot being 2.4 units, and a hairline one
    // dot, centred on the raster dots: half a dot down and right.
    EXPECT_NE(svg.find("stroke-width:2.4;stroke-miterlimit:10;stroke-dasharray:43.2,14.4;stroke:#00f"),
              std::string::npos);
    EXPECT_NE(svg.find(R"(d="M100 501.2 900 501.2"/>)"), std::string::npos);
    // The text as characters at the layer's glyph positions, in an embedded subset of its face.
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"re(<text class="k[0-9]+" x="100 [0-9. ]+" y="[0-9.]+">Hello</text>)re")));
    EXPECT_NE(svg.find("@font-face{font-family:kdx0;font-weight:400;font-style:normal;src:url(data:font/ttf;base64,"),
              std::string::npos);
    EXPECT_EQ(svg.find("<use"), std::string::npos);
    EXPECT_NE(svg.find("<title>Sales &amp; &lt;costs&gt;</title>"), std::string::npos);
  }
  GlobalUnlock(block);
  GlobalFree(block);
}

// An SVG page's face holds the glyphs of its characters and no more, mapped from those
// characters, with nothing that would let a reader move or hint them; a file that is no font
// gives nothing, which fails the page.
TEST_F(VectorFiles, SvgSubsetsHoldTheirCharactersOnly) {
  LOGFONT lf{};
  lf.lfHeight = -100;
  std::strcpy(lf.lfFaceName, "Arial");
  const font::RealizedFont* arial = font::RealizeFont(lf, 720, 720);
  ASSERT_TRUE(arial->trueType);
  const std::string subset = gdi::vector::SubsetFont(arial->filePath, 0, {'A', 'g', 0x20AC});
  ASSERT_FALSE(subset.empty());
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(font::Library(), reinterpret_cast<const FT_Byte*>(subset.data()),
                               static_cast<FT_Long>(subset.size()), 0, &face), 0);
  for (FT_ULong c : {FT_ULong('A'), FT_ULong('g'), FT_ULong(0x20AC)}) EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << c;
  for (FT_ULong c : {FT_ULong('B'), FT_ULong('h')}) EXPECT_EQ(FT_Get_Char_Index(face, c), 0u) << c;
  EXPECT_LE(face->num_glyphs, 5);  // the three, .notdef and at most one part of a composite
  for (const char* tag : {"GSUB", "GPOS", "kern", "fpgm", "prep"}) {
    FT_ULong length = 0;
    EXPECT_NE(FT_Load_Sfnt_Table(face, FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]), 0, nullptr, &length), 0) << tag;
  }
  FT_Done_Face(face);
  { std::ofstream(Path("not-a-font.ttf")) << "plain text"; }
  EXPECT_TRUE(gdi::vector::SubsetFont(Path("not-a-font.ttf"), 0, {'A'}).empty());
  EXPECT_TRUE(gdi::vector::SubsetFont(Path("missing.ttf"), 0, {'A'}).empty());
}

TEST_F(VectorFiles, PdfTextIsEmbeddedAsFontSubsetsThatMapToCharacters) {
  struct Case {
    const char* face;
    const char* embedded;  // the file's PostScript name after the subset tag
  };
  const Case cases[] = {{"Arial", "LiberationSans"},
                        {"Times New Roman", "LiberationSerif"},
                        {"System", "LiberationSans-Bold"}};  // the bitmap face's outline stand-in
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    // Every face prints to the same path, so each document after the first also has to replace a
    // finished one.
    std::string out = Path("text.pdf");
    HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    HFONT font = CreateFont(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, c.face);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(TextOut(dc, 100, 100, "Value 42", 8));
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string pdf = Read(out);
    // Six capitals and a plus sign are the tag that PDF puts before the name of a font embedded
    // only in part. A font embedded whole would have no tag and fail here.
    EXPECT_TRUE(std::regex_search(pdf, std::regex(std::string("/BaseFont /[A-Z]{6}\\+") + c.embedded + "\\b")));
    // This key holds an embedded TrueType program; without it a viewer would have to find a font
    // of its own.
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
    // The text is stored as codes of the subset. This table leads them back to characters, so that
    // a reader can search and copy the text.
    EXPECT_NE(pdf.find("/ToUnicode"), std::string::npos);
    EXPECT_EQ(pdf.find("/Type3"), std::string::npos);  // outlines, not glyph images
  }
}

TEST_F(VectorFiles, RasterOperationsBecomeBlendModes) {
  struct Case {
    int16_t rop2;
    const char* blend;  // empty: painted plainly
  };
  // For pure black and white these modes give what the bit operations give: white on white is
  // black under Difference as under XOR, Multiply stays white only where both are white, as AND
  // does, and Screen is black only where both are black, as OR is. R2_MASKPENNOT is expected
  // without a mode, like a plain pen.
  const Case cases[] = {{R2_COPYPEN, ""},           {R2_XORPEN, "/BM /Difference"}, {R2_NOT, "/BM /Difference"},
                        {R2_MASKPEN, "/BM /Multiply"}, {R2_MERGEPEN, "/BM /Screen"}, {R2_MASKPENNOT, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop2);
    std::string out = Path("rop.pdf");
    HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    SetROP2(dc, c.rop2);
    // A stock brush belongs to the system, so it is neither selected out again nor deleted.
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 10, 10, 200, 200);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string pdf = Read(out);
    if (*c.blend) {
      EXPECT_NE(pdf.find(c.blend), std::string::npos);
    } else {
      // The search is for the key alone, so a blend mode of whatever name would fail the plain
      // cases.
      EXPECT_EQ(pdf.find("/BM"), std::string::npos);
    }
  }
}

// Operations that combine a source with the page's pixels have no vector form: they fail and draw
// nothing, while a plain copy becomes an image.
TEST_F(VectorFiles, OnlyPlainCopiesOfBitmapsReachThePage) {
  std::string out = Path("blit.pdf");
  HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  HDC memory = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 4, 4);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // NOTSRCCOPY reads only the source and not the page, yet it is refused like the others: SRCCOPY
  // alone counts as a plain copy.
  for (DWORD rop : {SRCINVERT, SRCAND, SRCPAINT, NOTSRCCOPY}) EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, memory, 0, 0, rop));
  EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, memory, 0, 0, SRCCOPY));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string pdf = Read(out);
  int images = 0;
  // Each search starts one character after the last match, so every image object is counted once.
  // Five copies were tried and one succeeded; a count above one would mean that a refused copy
  // still left an image.
  for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1)) ++images;
  EXPECT_EQ(images, 1);
}

TEST_F(VectorFiles, AnUnwritablePathFailsTheCallThatOpensTheFile) {
  struct Case {
    const char* driver;
    bool failsAtStartDoc;
  };
  // A PDF is one file for the whole document and is opened by StartDoc. An SVG document has a file
  // for each page, so StartDoc succeeds and the first StartPage meets the bad path.
  for (Case c : {Case{"PDF", true}, Case{"SVG", false}}) {
    SCOPED_TRACE(c.driver);
    std::string out = Path("missing/dir/out.file");
    HDC dc = CreateDC(c.driver, "KDX", out.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    if (c.failsAtStartDoc) {
      EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    } else {
      ASSERT_GT(StartDoc(dc, &info), 0);
      EXPECT_EQ(StartPage(dc), SP_ERROR);
      // The failed StartPage leaves the document open, so it can still be aborted, and the abort
      // succeeds.
      EXPECT_GT(AbortDoc(dc), 0);
    }
    DeleteDC(dc);
    // The listing also shows directories, so this proves that the missing ones were not created on
    // the way.
    EXPECT_TRUE(Listing().empty());
  }
}

// A font without outlines cannot be embedded: the text call fails, and so do the page and the
// document, which leave the file that was there before as it was.
TEST_F(VectorFiles, AFontThatCannotBeEmbeddedFailsTheTextAndTheDocument) {
  for (const char* driver : {"PDF", "SVG"}) {
    SCOPED_TRACE(driver);
    std::string out = Path("keep.out");
    { std::ofstream(out) << "earlier"; }
    HDC dc = CreateDC(driver, "KDX", out.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The scene is drawn first so that the page already has good content when the text fails. That
    // content must not rescue the page.
    DrawScene(dc);
    // The device behind the handle is called directly, because the test needs a font that was
    // never realized: a default-made one, which has no outlines to embed.
    gdi::Dc& device = *gdi::FindDc(dc);
    font::RealizedFont outlineless;
    font::TextRun run;
    EXPECT_FALSE(device.vector->Text(device, outlineless, run, "A", 1, nullptr, nullptr, nullptr));
    // The failure is remembered beyond the call that caused it: EndPage reports it for the page,
    // and EndDoc reports it again for the document.
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_EQ(Listing(), std::vector<std::string>{"keep.out"});
    EXPECT_EQ(Read(out), "earlier");
  }
}

TEST_F(VectorFiles, AnAbortedOrUnfinishedDocumentLeavesNothing) {
  std::string out = Path("never.pdf");
  // Both ways to give up a document are tried with a page already ended, so even finished pages
  // must not reach the disk.
  for (bool abort : {true, false}) {
    SCOPED_TRACE(abort ? "AbortDoc" : "DeleteDC without EndDoc");
    HDC dc = CreateDC("PDF", "KDX", out.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    DrawScene(dc);
    ASSERT_GT(EndPage(dc), 0);
    if (abort) {
      EXPECT_GT(AbortDoc(dc), 0);
    }
    DeleteDC(dc);
    // Looked at only after DeleteDC, because in the second round it is that call which has to
    // discard the open document.
    EXPECT_TRUE(Listing().empty());
  }
}

// A name that stands for an open descriptor cannot be renamed over: the document goes into the
// open file, which holds nothing of a document that failed.
TEST_F(VectorFiles, ADescriptorsNameIsWrittenInPlace) {
  struct Case {
    const char* driver;
    bool fail;
    const char* start;
  };
  const Case cases[] = {{"PDF", false, "%PDF-"}, {"SVG", false, "<?xml"}, {"PDF", true, ""}, {"SVG", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + (c.fail ? " failing" : ""));
    std::string out = Path("opened");
    { std::ofstream(out) << "earlier"; }
    // Opened without O_TRUNC, so "earlier" is still in the file when the document starts. Whatever
    // replaces it is the printer's doing.
    int fd = ::open(out.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    HDC dc = CreateDC(c.driver, "KDX", name.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), 0, 0};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    DrawScene(dc);
    if (c.fail) {
      gdi::Dc& device = *gdi::FindDc(dc);
      font::RealizedFont outlineless;
      font::TextRun run;
      // The result is not looked at here: the failure has to come out of EndPage and EndDoc below.
      device.vector->Text(device, outlineless, run, "A", 1, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(EndPage(dc) > 0, !c.fail);
    EXPECT_EQ(EndDoc(dc) > 0, !c.fail);
    DeleteDC(dc);
    ::close(fd);
    // The one name listed is the file that was opened, so nothing was left beside it, whether the
    // document succeeded or failed.
    EXPECT_EQ(Listing(), std::vector<std::string>{"opened"});
    // Unlike a file replaced by renaming, this one does not keep its earlier text when the
    // document fails: it ends up empty.
    std::string written = Read(out);
    if (c.fail) EXPECT_EQ(written, "");
    else EXPECT_EQ(written.rfind(c.start, 0), 0u);
    fs::remove(out);
  }
}

// A bitmap face has no outlines: the vector printer lays it out with the strike the 300-dpi
// raster printer uses, its metrics scaled to 720 units per inch.
TEST_F(VectorFiles, BitmapFacesMeasureAsOnTheRasterPrinterScaled) {
  HDC raster = CreateDC("PSCRIPT", "Printer", Path("r.png").c_str(), nullptr);
  HDC vector = CreateDC("PDF", "KDX", Path("v.pdf").c_str(), nullptr);
  // 2.4 is 12 / 5, and adding 2 before the division by 5 rounds to the nearest unit: 21 dots are
  // 50.4 units and give 50, 22 dots are 52.8 and give 53. This holds for values that are not
  // negative, as heights and widths are.
  auto scaled = [](int32_t dots) { return (dots * 12 + 2) / 5; };  // x 2.4, rounded
  // Zero asks for the default height, a negative value for a character height and a positive one
  // for a cell height.
  for (int16_t dots : {0, -20, -50, 30}) {
    SCOPED_TRACE(dots);
    HFONT atRaster = CreateFont(dots, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "System");
    // The sizes are multiples of 5, so the scaled request is exact: -20 becomes -48, -50 becomes
    // -120 and 30 becomes 72. Any difference in the metrics then comes from the printer and not
    // from the request.
    HFONT atVector = CreateFont(static_cast<int16_t>(dots * 12 / 5), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "System");
    HGDIOBJ oldRaster = SelectObject(raster, atRaster), oldVector = SelectObject(vector, atVector);
    TEXTMETRIC r{}, v{};
    ASSERT_TRUE(GetTextMetrics(raster, &r));
    ASSERT_TRUE(GetTextMetrics(vector, &v));
    EXPECT_EQ(v.tmHeight, scaled(r.tmHeight));
    EXPECT_EQ(v.tmAscent, scaled(r.tmAscent));
    // The weight is no length, so it must come through unscaled.
    EXPECT_EQ(v.tmWeight, r.tmWeight);
    EXPECT_EQ(v.tmPitchAndFamily & TMPF_TRUETYPE, 0);  // still a bitmap face to KDX: text is stacked
    int16_t rw[3], vw[3];
    // Both ends of the range count, so 'A' to 'C' fills three widths.
    ASSERT_TRUE(GetCharWidth(raster, 'A', 'C', rw));
    ASSERT_TRUE(GetCharWidth(vector, 'A', 'C', vw));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vw[i], scaled(rw[i]));
    char face[LF_FACESIZE];
    GetTextFace(vector, sizeof face, face);
    EXPECT_STREQ(face, "System");
    SelectObject(raster, oldRaster);
    SelectObject(vector, oldVector);
    DeleteObject(atRaster);
    DeleteObject(atVector);
  }
  DeleteDC(raster);
  DeleteDC(vector);
}

// The font cache may empty itself between two texts of a page: the page's bitmap face and its
// outline stand-in are made again, never used from before.
TEST_F(VectorFiles, TextsDrawOnAfterTheFontCacheEmptied) {
  HDC dc = CreateDC("PDF", "KDX", Path("cache.pdf").c_str(), nullptr);
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  HFONT system = CreateFont(-50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "System");
  HGDIOBJ old = SelectObject(dc, system);
  EXPECT_TRUE(TextOut(dc, 100, 100, "before", 6));
  const uint32_t flushes = font::GetFontEngineCounts().cacheFlushes;
  // Every round asks for Arial in a height not asked for before, which fills the cache until it
  // has emptied itself twice since the first text. The loop goes by the counter and not by a
  // number of fonts, so it does not depend on how much the cache holds.
  for (int16_t size = 5; font::GetFontEngineCounts().cacheFlushes < flushes + 2; ++size) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(-size);
    std::strcpy(lf.lfFaceName, "Arial");
    font::RealizeFont(lf, 93, 93);
  }
  // The same font handle is still selected, but what was realized for it before the flushes may be
  // gone. The text must succeed all the same, and so must the page and the document after it.
  EXPECT_TRUE(TextOut(dc, 100, 300, "after", 5));
  SelectObject(dc, old);
  DeleteObject(system);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_NE(Read(Path("cache.pdf")).find("%PDF-"), std::string::npos);
}

}  // namespace
}  // namespace win16::test
