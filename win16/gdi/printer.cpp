// The printers' documents and pages: each finished raster page becomes a PNG file, vector pages
// go to their device's document.
#include "win16/gdi/gdi.h"

#include "win16_gdi_layer.h"
#include "win16_kernel.h"
#include "win16_layer.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace win16::gdi;

namespace {

// Every call here finds its printer DC first, then lets the job's state decide what is allowed.
// StartDoc opens the document with the page count at zero, StartPage raises the count, EndPage
// needs it above zero, and EndDoc or AbortDoc closes the document. A DC with a vector device hands
// each step on to it; otherwise pages are drawn on one surface, reused from page to page.
Dc* PrinterDc(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc && dc->kind == DeviceKind::Printer ? dc : nullptr;
}

}  // namespace

// The vector device's errno comes first; a raster job's text lasts until the next EndPage clears
// it.
std::string win16::GetPrinterErrorText(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc) return {};
  if (dc->vector && dc->vector->WriteError()) return std::strerror(dc->vector->WriteError());
  return dc->job.error;
}

int16_t StartDoc(HDC hdc, const DOCINFO* info) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || dc->job.inDoc) return SP_ERROR;
  // With no output given, the job keeps the name it already had.
  if (info && info->lpszOutput) {
    int16_t length = lstrlen(info->lpszOutput);
    const char* text = win16::ResolveFar<const char>(info->lpszOutput, static_cast<DWORD>(length) + 1);
    dc->job.output.assign(text, static_cast<size_t>(length));
  }
  std::string title;
  if (info && info->lpszDocName) {
    int16_t length = lstrlen(info->lpszDocName);
    title.assign(win16::ResolveFar<const char>(info->lpszDocName, static_cast<DWORD>(length) + 1),
                 static_cast<size_t>(length));
  }
  // A refusal here leaves inDoc false, so StartDoc can be tried again.
  if (dc->vector && !dc->vector->StartDoc(dc->job.output, title)) return SP_ERROR;
  dc->job.inDoc = true;
  dc->job.page = 0;
  return 1;
}

int16_t StartPage(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->job.inDoc) return SP_ERROR;
  ++dc->job.page;
  if (dc->vector) return dc->vector->StartPage(dc->job.page) ? 1 : SP_ERROR;
  Surface& page = *dc->page;
  page.Discard();
  std::fill_n(page.Data(), static_cast<size_t>(page.width) * page.height, RGB(255, 255, 255));
  return 1;
}

int16_t EndPage(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->job.inDoc || dc->job.page == 0) return SP_ERROR;
  if (dc->vector) return dc->vector->EndPage() ? 1 : SP_ERROR;
  std::string name = win16::PrinterPageFileName(dc->job.output, dc->job.page);
  dc->job.error.clear();
  return WritePixelsPng(std::as_const(*dc->page).Data(), dc->page->width, dc->page->height, name, &dc->job.error) ? 1 : SP_ERROR;
}

int16_t EndDoc(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->job.inDoc) return SP_ERROR;
  // Cleared before the device finishes, so a failed EndDoc still closes the job.
  dc->job.inDoc = false;
  if (dc->vector) return dc->vector->EndDoc() ? 1 : SP_ERROR;
  return 1;
}

int16_t AbortDoc(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  // A raster job goes through EndDoc instead: pages already written as PNG files stay.
  if (dc && dc->vector && dc->job.inDoc) {
    dc->job.inDoc = false;
    dc->vector->AbortDoc();
    return 1;
  }
  return EndDoc(hdc);
}
