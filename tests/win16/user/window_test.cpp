// Top-level windows on the screen and their DCs.
#include "win16.h"
#include "win16_gdi_layer.h"
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Window, ClientAreaSitsInsideTheFrame) {
  struct Case {
    const char* name;
    DWORD style;
    RECT client;  // screen coordinates
  };
  // The window covers 10..110 by 20..80. A border takes one pixel from each side; a caption takes
  // 19 more at the top, hence 20 + 1 + 19 = 40. The thick frame is 4 wide, so the top becomes 20 +
  // 4 + 19 = 43 and the right edge 110 - 4 = 106.
  const Case cases[] = {
      {"no frame", WS_POPUP, {10, 20, 110, 80}},
      {"border", WS_POPUP | WS_BORDER, {11, 21, 109, 79}},
      {"caption", WS_OVERLAPPED | WS_CAPTION, {11, 40, 109, 79}},
      {"thick frame and caption", WS_OVERLAPPEDWINDOW, {14, 43, 106, 76}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindow("KDXHOST", "Chart", c.style, 10, 20, 100, 60, 0, 0, 0, 0);
    ASSERT_NE(window, 0);
    RECT client{};
    GetClientRect(window, &client);
    // GetClientRect starts at 0,0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, c.client.right - c.client.left);
    EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    EXPECT_EQ(corner.x, c.client.left);
    EXPECT_EQ(corner.y, c.client.top);
    EXPECT_TRUE(DestroyWindow(window));
  }
}

TEST(Window, ItsDCDrawsAtTheClientAreaAndNoFurther) {
  win16::SetDisplay(win16::DisplaySettings{});
  win16::LiveCounts before = win16::GetLiveCounts();
  // One pixel of border on each side leaves a client area of 10 by 8 at 31,41.
  HWND window = CreateWindow("KDXHOST", "Chart", WS_POPUP | WS_BORDER, 30, 40, 12, 10, 0, 0, 0, 0);
  EXPECT_EQ(win16::GetLiveCounts().windows, before.windows + 1);
  HDC dc = GetDC(window);
  EXPECT_EQ(GetDCOrg(dc), MAKELONG(31, 41));
  // Far larger than the client area on each side, so the clipping alone decides what turns black.
  RECT everything{-100, -100, 100, 100};
  FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  win16::Pixels screen = win16::GetScreenPixels();
  int black = 0;
  // Counts over the whole screen, so a pixel painted outside the client area would show up in the
  // sum.
  for (COLORREF c : screen.data) black += c == kBlack;
  EXPECT_EQ(black, 10 * 8);
  EXPECT_EQ(screen.at(31, 41), kBlack);
  EXPECT_EQ(screen.at(30, 40), kWhite);
  // 31 + 10 and 41 + 8: the first pixel beyond the far corner.
  EXPECT_EQ(screen.at(41, 49), kWhite);
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
  // A point outside the clipping area has no colour, and GetPixel answers with all bits set.
  EXPECT_EQ(GetPixel(dc, 10, 0), 0xFFFFFFFFu);
  // The DC follows the window when it moves.
  MoveWindow(window, 200, 100, 12, 10, TRUE);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));
  // The new client corner is 200 + 1, 100 + 1, reached through the DC taken before the move.
  EXPECT_EQ(win16::GetScreenPixels().at(201, 101), RGB(1, 2, 3));
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  DestroyWindow(window);
  EXPECT_EQ(win16::GetLiveCounts(), before) << win16::DescribeLiveCounts(win16::GetLiveCounts());
}

TEST(Window, ScreenSizeIsSettable) {
  win16::SetDisplay(win16::DisplaySettings{800, 600, 280, 210, 120});
  HDC dc = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 280);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
  // Half of the square lies beyond the right and bottom edges; the last pixel on the screen must
  // still be painted.
  PatBlt(dc, 790, 590, 20, 20, BLACKNESS);
  EXPECT_EQ(win16::GetScreenPixels().at(799, 599), kBlack);
  ReleaseDC(0, dc);
  // Puts the default screen back, as the display is shared with the other tests.
  win16::SetDisplay(win16::DisplaySettings{});
  EXPECT_EQ(win16::GetScreenPixels().width, 640);
}

TEST(Window, ReleaseDCWantsTheWindowItCameFrom) {
  HWND window = CreateWindow("KDXHOST", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, 0);
  HDC dc = GetDC(window);
  // The DC belongs to the window, not to the screen, so this is refused. DeleteDC refuses it too,
  // as it came from GetDC. The DC must survive both, or the proper release below would fail.
  EXPECT_EQ(ReleaseDC(0, dc), 0);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  DestroyWindow(window);
  EXPECT_EQ(GetDC(window), 0);
}

}  // namespace

namespace {

// Global because a window procedure has no other way to hand its log to the test; cleared before
// use.
std::vector<std::string> hostMessages;

// Logs the number before handling the message, so those passed on to DefWindowProc are listed as
// well.
LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  hostMessages.push_back(std::to_string(message));
  if (message == WM_USER + 7) return wParam * 2 + lParam;
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(Window, ARegisteredClassGetsItsMessagesThroughItsProcedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FarProcOf(HostProc);
  wc.lpszClassName = "ChartHost";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // once only
  hostMessages.clear();
  // Spelled in capitals on purpose: class names match without regard to case.
  HWND window = CreateWindow("CHARTHOST", "Title", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, 0);
  // Being of class STATIC, the child does not add its own messages to HostProc's log.
  HWND child = CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE, 1, 1, 20, 10, window, 3, 0, 0);
  // 20 * 2 + 2 = 42 shows that both parameters and the result pass through the far procedure.
  EXPECT_EQ(SendMessage(window, WM_USER + 7, 20, 2), 42);
  EXPECT_EQ(SendMessage(window, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(GetParent(child), window);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(child));
  // The exact list, so a further message sent to HostProc would fail the test too.
  const std::vector<std::string> want = {std::to_string(WM_CREATE), std::to_string(WM_USER + 7),
                                         std::to_string(WM_GETTEXTLENGTH), std::to_string(WM_DESTROY)};
  EXPECT_EQ(hostMessages, want);
  EXPECT_TRUE(UnregisterClass("charthost", 0));
  // A child window needs a parent, so creation fails.
  EXPECT_EQ(CreateWindow("STATIC", "orphan", WS_CHILD, 0, 0, 5, 5, 0, 0, 0, 0), 0);
}

}  // namespace

namespace {

TEST(Window, ShowingAHostWindowPaintsItsFrameNotItsClient) {
  HWND window = CreateWindow("HOST", "Title", WS_OVERLAPPEDWINDOW, 100, 100, 200, 150, 0, 0, 0, 0);
  // The window is not visible yet, but its DC draws already; the green fill has to outlast
  // ShowWindow.
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &client, green);
  DeleteObject(green);
  ReleaseDC(window, dc);
  win16::Pixels before = win16::GetScreenPixels();
  // The point lies in the future caption band, which must not be painted before the window is
  // shown.
  EXPECT_NE(before.at(150, 108), RGB(0, 0, 128)) << "nothing of the frame before it is shown";
  ShowWindow(window, SW_SHOWNORMAL);
  win16::Pixels after = win16::GetScreenPixels();
  EXPECT_EQ(after.at(100, 100), RGB(0, 0, 0)) << "the outline";
  EXPECT_EQ(after.at(102, 130), RGB(192, 192, 192)) << "the sizing border";
  EXPECT_EQ(after.at(260, 108), RGB(0, 0, 128)) << "the active caption band";
  // With the frame of 4 and the caption of 19 this is 114,133 on the screen.
  POINT inside{10, 10};
  ClientToScreen(window, &inside);
  EXPECT_EQ(after.at(inside.x, inside.y), RGB(0, 255, 0)) << "the client area is the host's";
  DestroyWindow(window);
}

}  // namespace
