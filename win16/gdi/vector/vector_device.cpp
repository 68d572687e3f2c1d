// The vector printer's document, pages and files, and its shapes.
#include "win16/gdi/vector/vector_device.h"

#include "win16_gdi_layer.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win16::gdi::vector {

namespace {

bool IsDescriptorName(const std::string& name) {
  return name.rfind("/proc/self/fd/", 0) == 0 || name.rfind("/dev/fd/", 0) == 0;
}

// SOURCE_DATE_EPOCH as an ISO 8601 date in UTC, or empty when it is not set or not a number.
std::string ReproducibleDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return {};
  char* end = nullptr;
  long long seconds = std::strtoll(epoch, &end, 10);
  if (*end || seconds < 0) return {};
  time_t t = static_cast<time_t>(seconds);
  struct tm utc;
  if (!gmtime_r(&t, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

bool OutputFile::Open(const std::string& target) {
  Discard();
  target_ = target;
  failed_ = false;
  errorNumber_ = 0;
  inPlace_ = IsDescriptorName(target);
  if (inPlace_) {
    int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file_ && fd >= 0) close(fd);
    return file_ != nullptr;
  }
  temporary_ = target + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return false;
  }
  // mkstemp makes the file private; the document gets the permissions any new file gets.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    std::remove(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

cairo_status_t OutputFile::Write(void* self, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<OutputFile*>(self);
  if (!out->file_ || std::fwrite(data, 1, length, out->file_) != length) {
    if (!out->errorNumber_) out->errorNumber_ = out->file_ ? errno : EBADF;
    out->failed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

bool OutputFile::Commit() {
  if (!file_) return false;
  bool ok = !failed_ && std::fflush(file_) == 0;
  if (!ok && !errorNumber_) errorNumber_ = errno;
  if (inPlace_) {
    if (!ok) {
      Discard();
      return false;
    }
    ok = std::fclose(file_) == 0;
    if (!ok && !errorNumber_) errorNumber_ = errno;
    file_ = nullptr;
    return ok;
  }
  ok = std::fclose(file_) == 0 && ok;
  if (!ok && !errorNumber_) errorNumber_ = errno;
  file_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  std::remove(temporary_.c_str());
  temporary_.clear();
  return false;
}

void OutputFile::Discard() {
  if (file_ && inPlace_) {
    // Nothing of a failed document stays in the opener's file: emptied after the last flush.
    int fd = fcntl(fileno(file_), F_DUPFD_CLOEXEC, 0);
    std::fclose(file_);
    if (fd >= 0 && ftruncate(fd, 0) != 0) failed_ = true;
    if (fd >= 0) close(fd);
  } else if (file_) {
    std::fclose(file_);
  }
  file_ = nullptr;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

DeviceUnits UnitsOf(const VectorPrinterSettings& paper) {
  DeviceUnits u;
  if (paper.pixelsPer25Mm <= 0) return u;
  u.perMm = paper.pixelsPer25Mm / 25.0;
  u.fontDpi = u.rasterDpi = paper.logPixels > 0 ? paper.logPixels : 96;
  u.dot = 1;
  u.pixels = true;
  return u;
}

DeviceCaps VectorCaps(const VectorPrinterSettings& paper) {
  auto printable = [](int16_t size, int16_t paperMm, int16_t corner) {
    return size > 0 ? size : static_cast<int16_t>(std::max(1, paperMm - corner));
  };
  int16_t widthMm = printable(paper.printableWidthMm, paper.widthMm, paper.leftMm);
  int16_t heightMm = printable(paper.printableHeightMm, paper.heightMm, paper.topMm);
  DeviceCaps caps;
  if (paper.pixelsPer25Mm > 0) {
    // Whole pixels covering the area: HORZRES * 25 / HORZSIZE is then the resolution itself for
    // an area of 25 mm or more.
    const DeviceUnits u = UnitsOf(paper);
    auto pixels = [&](int16_t mm) { return static_cast<int16_t>((int32_t(mm) * paper.pixelsPer25Mm + 24) / 25); };
    caps.technology = DT_RASPRINTER;
    caps.horzSize = widthMm;
    caps.vertSize = heightMm;
    caps.horzRes = pixels(widthMm);
    caps.vertRes = pixels(heightMm);
    caps.logPixelsX = caps.logPixelsY = u.fontDpi;
    return caps;
  }
  caps.technology = DT_RASPRINTER;
  caps.horzSize = widthMm;
  caps.vertSize = heightMm;
  caps.horzRes = static_cast<int16_t>(int32_t(widthMm) * kUnitsPerInch * 10 / 254);
  caps.vertRes = static_cast<int16_t>(int32_t(heightMm) * kUnitsPerInch * 10 / 254);
  caps.logPixelsX = caps.logPixelsY = kUnitsPerInch;
  caps.aspectX = caps.aspectY = kUnitsPerInch;
  caps.aspectXY = static_cast<int16_t>(int32_t(kUnitsPerInch) * 1414 / 1000);
  return caps;
}

namespace {

class CairoDevice final : public DcVector {
 public:
  CairoDevice(Format format, const VectorPrinterSettings& paper) : format_(format), paper_(paper) {}
  ~CairoDevice() override {
    Close();
    for (cairo_surface_t* page : pages_) cairo_surface_destroy(page);
  }

  const std::vector<cairo_surface_t*>& pages() const { return pages_; }

  bool StartDoc(const std::string& output, const std::string& title) override {
    Close();
    output_ = output;
    title_ = title;
    failed_ = false;
    return format_ != Format::Pdf || OpenSurface(output_);
  }

  bool StartPage(int page) override {
    if (format_ != Format::Pdf) {
      if (canvas_.cr) Close();  // a page never ended is dropped
      if (!OpenSurface(win16::PrinterPageFileName(output_, page))) return false;
    }
    if (!canvas_.cr) return false;
    inPage_ = true;
    return !failed_;
  }

  bool EndPage() override {
    if (!canvas_.cr || !inPage_) return false;
    inPage_ = false;
    cairo_show_page(canvas_.cr);
    if (format_ != Format::Pdf) return Finish();
    return Healthy();
  }

  bool EndDoc() override {
    if (format_ != Format::Pdf) {
      bool ok = !failed_;
      Close();
      return ok;
    }
    if (!canvas_.cr) return false;
    return Finish();
  }

  void AbortDoc() override { Close(); }

  int WriteError() const override { return file_.ErrorNumber(); }

  bool Polygons(Dc& dc, const IntPoint* points, const int32_t* counts, int32_t polygons) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    cairo_new_path(cr);
    for (int32_t i = 0; i < polygons; ++i) {
      cairo_move_to(cr, points[0].x, points[0].y);
      for (int32_t k = 1; k < counts[i]; ++k) cairo_line_to(cr, points[k].x, points[k].y);
      cairo_close_path(cr);
      points += counts[i];
    }
    cairo_set_fill_rule(cr, dc.state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    FillWithBrush(cr, dc, dc.state.brush, dc.state.rop2);
    StrokeWithPen(cr, dc);
    return End();
  }

  bool Polyline(Dc& dc, const IntPoint* points, int32_t count) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    // A hairline paints a line's first dot and not its last: both ends move back half a dot.
    double startX = points[0].x, startY = points[0].y, endX = points[count - 1].x, endY = points[count - 1].y;
    if (PenDeviceWidth(dc) <= 1) {
      BackOff(points[1], kDot, &startX, &startY, -1);
      BackOff(points[count - 2], kDot, &endX, &endY, 1);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, startX, startY);
    for (int32_t k = 1; k + 1 < count; ++k) cairo_line_to(cr, points[k].x, points[k].y);
    cairo_line_to(cr, endX, endY);
    StrokeWithPen(cr, dc);
    return End();
  }

  // The outline runs through the box's first and last dot, as on the raster printer; without a
  // pen the figure loses its right and bottom dot.
  bool Rectangle(Dc& dc, const Box& box) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    double w = box.right - box.left - kDot, h = box.bottom - box.top - kDot;
    cairo_new_path(cr);
    if (!HasPen(dc)) {
      if (w > 0 && h > 0) cairo_rectangle(cr, box.left, box.top, w, h);
      FillWithBrush(cr, dc, dc.state.brush, dc.state.rop2);
      return End();
    }
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    FillWithBrush(cr, dc, dc.state.brush, dc.state.rop2);
    cairo_new_path(cr);
    double inset = InsideFrame(dc) ? PenDeviceWidth(dc) / 2.0 : 0;
    cairo_rectangle(cr, box.left + inset, box.top + inset, w - 2 * inset, h - 2 * inset);
    StrokeWithPen(cr, dc);
    return End();
  }

  bool Ellipse(Dc& dc, const Box& box) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    double w = box.right - box.left - kDot, h = box.bottom - box.top - kDot;
    if (w <= 0 || h <= 0) return End();
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, box.left + w / 2, box.top + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillWithBrush(cr, dc, dc.state.brush, dc.state.rop2);
    StrokeWithPen(cr, dc);
    return End();
  }

  bool FillRegion(Dc& dc, const Region& region, HBRUSH brush, int16_t rop2) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    cairo_new_path(cr);
    for (const Band& band : region.Bands()) {
      const int32_t* xs = region.Spans(band);
      for (uint32_t i = 0; i + 1 < band.count; i += 2)
        cairo_rectangle(cr, xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillWithBrush(cr, dc, brush, rop2);
    return End();
  }

  bool Image(Dc& dc, const Box& target, bool flipX, bool flipY, const Surface& source, const Box& from,
             bool mirrorX, bool mirrorY) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    int32_t w = from.right - from.left, h = from.bottom - from.top;
    if (w <= 0 || h <= 0 || target.Empty()) return End();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      int32_t sy = from.top + y;
      for (int32_t x = 0; x < w; ++x) {
        int32_t sx = from.left + x;
        // Outside the source the copy is white, as paper is.
        COLORREF c = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height ? source.Row(sy)[sx]
                                                                                     : RGB(255, 255, 255);
        row[x] = (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
      }
    }
    cairo_surface_mark_dirty(image);
    // The layer moved a flipped box by one unit to take in its origin; here the origin is a dot.
    double left = target.left + (flipX ? kDot - 1 : 0), right = target.right + (flipX ? kDot - 1 : 0);
    double top = target.top + (flipY ? kDot - 1 : 0), bottom = target.bottom + (flipY ? kDot - 1 : 0);
    cairo_save(cr);
    cairo_translate(cr, mirrorX ? right : left, mirrorY ? bottom : top);
    cairo_scale(cr, (mirrorX ? -1.0 : 1.0) * (right - left) / w, (mirrorY ? -1.0 : 1.0) * (bottom - top) / h);
    cairo_set_source_surface(cr, image, 0, 0);
    // Stretched pixels stay sharp squares, as GDI stretches them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return End();
  }

  bool Text(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
            const int16_t* dx, const Box* opaque, const Box* clip) override {
    cairo_t* cr = Begin(dc);
    if (!cr) return Dropped();
    cairo_save(cr);
    if (clip) {
      cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
      cairo_clip(cr);
    }
    if (opaque) {
      cairo_rectangle(cr, opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
      SetPaint(cr, dc.state.bkColor, R2_COPYPEN);
      cairo_fill(cr);
    }
    if (dc.state.bkMode == OPAQUE && count > 0) {
      QuadPath(cr, run.cell);
      SetPaint(cr, dc.state.bkColor, R2_COPYPEN);
      cairo_fill(cr);
    }
    bool drawn = ShowText(cr, dc, font, run, text, count, dx);
    SetPaint(cr, dc.state.textColor, R2_COPYPEN);
    for (const font::DeviceQuad& q : run.decorations) {
      QuadPath(cr, q);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    if (!drawn) failed_ = true;
    return End() && drawn;
  }

  const font::RealizedFont* Font(const LOGFONT& request) override { return RealizeVectorFont(request); }

 private:
  bool OpenSurface(const std::string& name) {
    double w = paper_.widthPt ? paper_.widthPt : paper_.widthMm * 72 / 25.4;
    double h = paper_.heightPt ? paper_.heightPt : paper_.heightMm * 72 / 25.4;
    if (format_ == Format::Recording) {
      cairo_rectangle_t page{0, 0, w, h};
      surface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page);
    } else {
      if (!file_.Open(name)) return false;
      surface_ = cairo_pdf_surface_create_for_stream(OutputFile::Write, &file_, w, h);
    }
    if (format_ == Format::Pdf) {
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "KDX");
      std::string title = Utf8FromCp1252(title_.data(), title_.size());
      if (!title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
      // The one part of a document that would differ between two runs; pinned where the
      // environment asks for reproducible output.
      std::string date = ReproducibleDate();
      if (!date.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    }
    canvas_.cr = cairo_create(surface_);
    canvas_.clipVersion = 0;
    cairo_scale(canvas_.cr, 72.0 / kUnitsPerInch, 72.0 / kUnitsPerInch);
    cairo_translate(canvas_.cr, paper_.leftMm * kUnitsPerInch / 25.4, paper_.topMm * kUnitsPerInch / 25.4);
    if (Healthy()) return true;
    Close();
    return false;
  }

  // Ends the surface and keeps its file only when every step wrote.
  bool Finish() {
    bool ok = Healthy();
    cairo_destroy(canvas_.cr);
    canvas_.cr = nullptr;
    if (format_ == Format::Recording) {
      pages_.push_back(surface_);
      surface_ = nullptr;
      return ok;
    }
    cairo_surface_finish(surface_);
    ok = ok && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    ok = ok && !failed_;
    if (ok) ok = file_.Commit();
    file_.Discard();
    return ok;
  }

  void Close() {
    if (canvas_.cr) cairo_destroy(canvas_.cr);
    canvas_.cr = nullptr;
    if (surface_) {
      // Finishing writes the rest of a document nobody keeps; the file is dropped below.
      cairo_surface_finish(surface_);
      cairo_surface_destroy(surface_);
    }
    surface_ = nullptr;
    file_.Discard();
    inPage_ = false;
  }

  bool Healthy() {
    if (!canvas_.cr || cairo_status(canvas_.cr) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
      failed_ = true;
    return !failed_;
  }

  cairo_t* Begin(Dc& dc) {
    if (!canvas_.cr || !inPage_ || failed_) return nullptr;
    ApplyClip(canvas_, dc);
    return canvas_.cr;
  }
  bool End() { return Healthy(); }
  // Outside a page there is nothing to draw on, as on a printer between pages.
  bool Dropped() const { return !failed_; }

  Format format_;
  VectorPrinterSettings paper_;
  std::string output_, title_;
  OutputFile file_;
  cairo_surface_t* surface_ = nullptr;
  Canvas canvas_;
  std::vector<cairo_surface_t*> pages_;  // Recording only
  bool inPage_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<DcVector> MakeVectorDevice(Format format, const VectorPrinterSettings& paper) {
  if (format == Format::Svg) return MakeSvgDevice(paper);
  return std::make_unique<CairoDevice>(format, paper);
}

std::vector<cairo_surface_t*> RecordedPages(const DcVector& device) {
  auto* cairo = dynamic_cast<const CairoDevice*>(&device);
  return cairo ? cairo->pages() : std::vector<cairo_surface_t*>{};
}

}  // namespace win16::gdi::vector

// The entry the layer looks up when it opens this module for a PDF or SVG printer DC.
extern "C" __attribute__((visibility("default"))) win16::gdi::DcVector* Win16MakeVectorDevice(
    bool pdf, const win16::VectorPrinterSettings& paper, win16::gdi::DeviceCaps* caps) {
  using namespace win16::gdi::vector;
  *caps = VectorCaps(paper);
  // A display's picture is SVG only; a PDF is always a page.
  if (pdf && paper.pixelsPer25Mm > 0) return nullptr;
  return (pdf ? MakeVectorDevice(Format::Pdf, paper) : MakeSvgDevice(paper)).release();
}
