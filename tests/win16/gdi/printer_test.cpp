// The raster printer: its pages become PNG files, read back here with libpng.
#include "tests/support/png_read.h"
#include "tests/win16/gdi/canvas.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

namespace win16::test {
namespace {

using ::test::ReadPng;

// Page 1 keeps the name as given; later pages get a dash and their number before the extension. A
// name without an extension gets the number at its end: the dot in dir.v2 belongs to the folder
// and must not be taken for one.
TEST(Printer, PageFileNamesCountFromTheSecondPage) {
  EXPECT_EQ(PrinterPageFileName("out.png", 1), "out.png");
  EXPECT_EQ(PrinterPageFileName("out.png", 2), "out-2.png");
  EXPECT_EQ(PrinterPageFileName("dir.v2/chart", 3), "dir.v2/chart-3");
}

TEST(Printer, EachPageIsWrittenAsAPng) {
  std::string dir = testing::TempDir();
  std::string output = dir + "printer_page.png";
  // At 30 dots an inch, 210 x 297 mm comes to 210 * 30 / 25.4 = 248.03 by 297 * 30 / 25.4 = 350.79
  // pixels. The fractions are dropped, hence 248 x 350 below.
  SetPrinter(PrinterSettings{30, 210, 297});  // small pages keep the test quick
  HDC dc = CreateDC("PSCRIPT", "Printer", output.c_str(), nullptr);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 248);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 350);
  DOCINFO info{sizeof(DOCINFO), 0, 0};
  EXPECT_GT(StartDoc(dc, &info), 0);
  EXPECT_GT(StartPage(dc), 0);
  PatBlt(dc, 10, 20, 5, 5, BLACKNESS);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(StartPage(dc), 0);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  // With no pen the fill ends one pixel short of the given right and bottom: columns 0 to 99, rows
  // 0 to 49.
  Rectangle(dc, 0, 0, 101, 51);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  DeleteDC(dc);
  // The settings are held outside the DC, so the defaults go back in for whatever prints next.
  SetPrinter(PrinterSettings{});

  Pixels first = ReadPng(output);
  ASSERT_EQ(first.width, 248);
  ASSERT_EQ(first.height, 350);
  EXPECT_EQ(first.at(10, 20), RGB(0, 0, 0));
  EXPECT_EQ(first.at(14, 24), RGB(0, 0, 0));
  EXPECT_EQ(first.at(15, 24), RGB(255, 255, 255));
  Pixels second = ReadPng(PrinterPageFileName(output, 2));
  ASSERT_EQ(second.width, 248);
  EXPECT_EQ(second.at(10, 20), RGB(128, 128, 128));  // a new page starts white
  EXPECT_EQ(second.at(99, 49), RGB(128, 128, 128));
  EXPECT_EQ(second.at(100, 49), RGB(255, 255, 255));
  std::filesystem::remove(output);
  std::filesystem::remove(PrinterPageFileName(output, 2));
}

TEST(Printer, WritePngReportsAFileItCannotWrite) {
  Canvas canvas(2, 2);
  std::string error;
  EXPECT_FALSE(WriteBitmapPng(canvas.bitmap(), "/nonexistent-dir/x.png", &error));
  EXPECT_EQ(error, "No such file or directory");  // the cause; the caller names the file
}

}  // namespace
}  // namespace win16::test
