// The vector printer's PDF documents, written as text: a content stream a page in device units of
// 1/720 inch, shapes as the SVG writer draws them, and texts as PDF text in subsets of the layer's
// own faces, so a reader can find and copy them.
#include "win16/gdi/vector/vector_device.h"

#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/vector/vector_patterns.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

namespace win16::gdi::vector {
namespace {

// A number of the document's structure, where a point counts: printf's six decimals, no trailing zeros.
std::string Fixed(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", v);
  char* end = buffer + std::strlen(buffer);
  while (end[-1] == '0') *--end = 0;
  if (end[-1] == '.') *--end = 0;
  return buffer;
}

// The creation date: SOURCE_DATE_EPOCH where the environment asks for reproducible output, else now.
std::string CreationDate() {
  time_t t = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (!*end && seconds >= 0) t = static_cast<time_t>(seconds);
  }
  struct tm utc;
  if (!gmtime_r(&t, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

void AppendHex4(std::string& out, uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 15];
}

// Windows-1252 text as a PDF text string: UTF-16 with its byte-order mark, in hex.
std::string TextString(const std::string& text) {
  std::string out = "<FEFF";
  for (char c : text) {
    uint32_t u = font::Cp1252ToUnicode(static_cast<BYTE>(c));
    AppendHex4(out, u ? u : 0xFFFD);
  }
  return out + ">";
}

// A colour channel as a fraction: three decimals give every 8-bit value back.
const std::string& Channel(BYTE v) {
  static const auto* table = [] {
    auto* t = new std::string[256];
    for (int i = 0; i < 256; ++i) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%.3f", i / 255.0);
      char* end = buffer + std::strlen(buffer);
      while (end[-1] == '0') *--end = 0;
      if (end[-1] == '.') *--end = 0;
      t[i] = buffer;
    }
    return t;
  }();
  return table[v];
}

const char* BlendName(Blend blend) {
  switch (blend) {
    case Blend::Difference: return "Difference";
    case Blend::Multiply: return "Multiply";
    case Blend::Screen: return "Screen";
    default: return "Normal";
  }
}

// Path operators, their numbers apart by a space, and the path's extent for what is drawn over it.
class Path {
 public:
  void Move(double x, double y) { Point(x, y, " m"); }
  void Line(double x, double y) { Point(x, y, " l"); }
  void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    Num(x1), Num(y1), Num(x2), Num(y2);
    Point(x3, y3, " c");
  }
  void Close() { d_ += " h"; }
  void Rect(double x, double y, double w, double h) {
    Num(x), Num(y), Num(w), Num(h);
    d_ += " re";
    Include(x, y);
    Include(x + w, y + h);
  }
  void Include(double x, double y) {
    x0_ = std::min(x0_, x), y0_ = std::min(y0_, y), x1_ = std::max(x1_, x), y1_ = std::max(y1_, y);
  }
  bool empty() const { return d_.empty(); }
  const std::string& str() const { return d_; }
  double x0() const { return x0_; }
  double y0() const { return y0_; }
  double x1() const { return x1_; }
  double y1() const { return y1_; }

 private:
  void Num(double v) {
    if (!d_.empty()) d_ += ' ';
    AppendNumber(d_, v);
  }
  void Point(double x, double y, const char* op) {
    Num(x), Num(y);
    d_ += op;
    Include(x, y);
  }
  std::string d_;
  double x0_ = 1e18, y0_ = 1e18, x1_ = -1e18, y1_ = -1e18;
};

// What the page's graphics state holds, so an operator is written only where it changes it.
struct Graphics {
  int64_t fill = -1, stroke = -1;  // COLORREF; -1 before the first
  double width = 1;
  int dash = -1;  // PS_DASH... or -1, solid
  bool round = false;
  Blend blend = Blend::Normal;
  int textMode = 0;
};

// A face as the document embeds it: one file's face, the glyphs the pages show and what they stand for.
struct DocFont {
  std::string file;
  unsigned faceIndex = 0;
  uint32_t object = 0;  // the Type 0 font's object number
  std::string postScriptName;
  std::map<uint32_t, uint32_t> unicodes;  // by glyph index, the first character shown with it
  std::map<uint32_t, int32_t> widths;     // by glyph index, 1/1000 em
  int32_t unitsPerEm = 1000;
  int32_t bbox[4] = {};
  int32_t ascent = 0, descent = 0, capHeight = 0;
  double italicAngle = 0;
  bool italic = false, fixedPitch = false;
};

class PdfDevice final : public DcVector {
 public:
  explicit PdfDevice(const VectorPrinterSettings& paper) : paper_(paper) {}
  ~PdfDevice() override { file_.Discard(); }

  bool StartDoc(const std::string& output, const std::string& title) override {
    file_.Discard();
    title_ = title;
    failed_ = false;
    inPage_ = false;
    offsets_.assign(4, 0);  // 1 catalogue, 2 page tree, 3 information
    pages_.clear();
    fonts_.clear();
    written_ = 0;
    if (!file_.Open(output)) return false;
    // The comment of bytes above 127 tells a transfer that the file is binary.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return !failed_;
  }

  bool StartPage(int) override {
    if (!file_.IsOpen()) return false;
    body_.clear();
    stack_.clear();
    gs_ = Graphics{};
    pageFonts_.clear();
    pageBlends_.clear();
    pageImages_.clear();
    clipVersion_ = 0;
    clipOpen_ = false;
    inPage_ = true;
    return !failed_;
  }

  bool EndPage() override {
    if (!inPage_) return false;
    inPage_ = false;
    if (failed_) return false;
    CloseClip();
    double w = PageWidth(), h = PageHeight();
    // Device units of a tenth of a point, from the printable area's corner, downward.
    std::string content = "0.1 0 0 -0.1 " + Fixed(paper_.leftMm * 72 / 25.4) + " " +
                          Fixed(h - paper_.topMm * 72 / 25.4) + " cm\n" + body_;
    body_.clear();
    std::string deflated = Deflate(content);
    if (deflated.empty()) return Failed();
    uint32_t contents = NewObject();
    PutStream(contents, "/Filter /FlateDecode", deflated);
    std::string resources = "<<";
    if (!pageFonts_.empty()) {
      resources += " /Font <<";
      for (size_t i : pageFonts_) resources += " /F" + std::to_string(i) + " " + Ref(fonts_[i].object);
      resources += " >>";
    }
    if (!pageBlends_.empty()) {
      resources += " /ExtGState <<";
      for (Blend b : pageBlends_)
        resources += " /G" + std::to_string(static_cast<int>(b)) + " << /BM /" + BlendName(b) + " >>";
      resources += " >>";
    }
    if (!pageImages_.empty()) {
      resources += " /XObject <<";
      for (uint32_t image : pageImages_) resources += " /I" + std::to_string(image) + " " + Ref(image);
      resources += " >>";
    }
    resources += " >>";
    uint32_t page = NewObject();
    PutObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 " + Fixed(w) + " " + Fixed(h) +
                        " ] /Resources " + resources + " /Contents " + Ref(contents) + " >>");
    pages_.push_back(page);
    return !failed_;
  }

  bool EndDoc() override {
    if (!file_.IsOpen() || inPage_) {
      file_.Discard();
      inPage_ = false;
      return false;
    }
    for (DocFont& f : fonts_) PutFont(f);
    std::string kids;
    for (uint32_t page : pages_) kids += " " + Ref(page);
    PutObject(2, "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(pages_.size()) + " >>");
    PutObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string info = "<< /Creator (KDX) /Producer (KDX)";
    if (!title_.empty()) info += " /Title " + TextString(title_);
    std::string date = CreationDate();
    if (!date.empty()) info += " /CreationDate (" + date + ")";
    PutObject(3, info + " >>");
    size_t xref = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets_.size(); ++i) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
      table += line;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    Put(table);
    bool ok = !failed_ && file_.Commit();
    file_.Discard();
    return ok;
  }

  void AbortDoc() override {
    file_.Discard();
    inPage_ = false;
  }

  int WriteError() const override { return file_.ErrorNumber(); }

  bool Polygons(Dc& dc, const IntPoint* points, const int32_t* counts, int32_t polygons) override {
    if (!Begin(dc)) return !failed_;
    Shape(dc, dc.state.brush, dc.state.rop2, dc.state.polyFillMode != WINDING, [&](Path& d, double shift) {
      const IntPoint* p = points;
      for (int32_t i = 0; i < polygons; ++i) {
        for (int32_t k = 0; k < counts[i]; ++k) {
          if (k == 0) d.Move(p[k].x + shift, p[k].y + shift);
          else d.Line(p[k].x + shift, p[k].y + shift);
        }
        d.Close();
        p += counts[i];
      }
    });
    return true;
  }

  bool Polyline(Dc& dc, const IntPoint* points, int32_t count) override {
    if (!Begin(dc)) return !failed_;
    const LineEnds e = PolylineEnds(dc, points, count, kDot);
    Stroke(dc, [&](Path& d, double shift) {
      d.Move(e.startX + shift, e.startY + shift);
      for (int32_t k = 1; k + 1 < count; ++k) d.Line(points[k].x + shift, points[k].y + shift);
      d.Line(e.endX + shift, e.endY + shift);
    });
    return true;
  }

  // The outline runs through the box's first and last dot, as on the raster printer; without a
  // pen the figure loses its right and bottom dot.
  bool Rectangle(Dc& dc, const Box& box) override {
    if (!Begin(dc)) return !failed_;
    double w = box.right - box.left - kDot, h = box.bottom - box.top - kDot;
    if (!HasPen(dc)) {
      if (w > 0 && h > 0) Fill(dc, dc.state.brush, dc.state.rop2, false, [&](Path& d, double) { d.Rect(box.left, box.top, w, h); });
      return true;
    }
    Fill(dc, dc.state.brush, dc.state.rop2, false, [&](Path& d, double) {
      d.Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    });
    double inset = InsideFrame(dc) ? PenDeviceWidth(dc) / 2.0 : 0;
    Stroke(dc, [&](Path& d, double shift) {
      d.Rect(box.left + inset + shift, box.top + inset + shift, w - 2 * inset, h - 2 * inset);
    });
    return true;
  }

  bool Ellipse(Dc& dc, const Box& box) override {
    if (!Begin(dc)) return !failed_;
    double w = box.right - box.left - kDot, h = box.bottom - box.top - kDot;
    if (w <= 0 || h <= 0) return true;
    // Four quarter arcs as cubic curves, each handle 0.5523 of the radius long.
    Shape(dc, dc.state.brush, dc.state.rop2, false, [&](Path& d, double shift) {
      const double k = 0.5522847498;
      double rx = w / 2, ry = h / 2, cx = box.left + rx + shift, cy = box.top + ry + shift;
      d.Move(cx + rx, cy);
      d.Curve(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
      d.Curve(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
      d.Curve(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
      d.Curve(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
      d.Close();
    });
    return true;
  }

  bool FillRegion(Dc& dc, const Region& region, HBRUSH brush, int16_t rop2) override {
    if (!Begin(dc)) return !failed_;
    Fill(dc, brush, rop2, false, [&](Path& d, double) {
      for (const Band& band : region.Bands()) {
        const int32_t* xs = region.Spans(band);
        for (uint32_t i = 0; i + 1 < band.count; i += 2) d.Rect(xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
      }
    });
    return true;
  }

  bool Image(Dc& dc, const Box& target, bool flipX, bool flipY, const Surface& source, const Box& from, bool mirrorX,
             bool mirrorY) override {
    if (!Begin(dc)) return !failed_;
    int32_t w = from.right - from.left, h = from.bottom - from.top;
    if (w <= 0 || h <= 0 || target.Empty()) return true;
    const ImagePlace place = PlaceImage(target, flipX, flipY, mirrorX, mirrorY, kDot);
    const double width = place.width, height = place.height, ox = place.x, oy = place.y;
    std::string deflated = Deflate(RgbOf(source, from, false));
    if (deflated.empty()) return Failed();
    uint32_t image = NewObject();
    // Stretched pixels stay sharp squares, as GDI stretches them.
    PutStream(image, "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false /Filter /FlateDecode",
              deflated);
    pageImages_.push_back(image);
    SetBlend(Blend::Normal);
    // The image's first row lies at the top of its unit square, which the page's downward units turn over.
    body_ += "q ";
    AppendNumber(body_, width);
    body_ += " 0 0 ";
    AppendNumber(body_, -height);
    body_ += ' ';
    AppendNumber(body_, ox);
    body_ += ' ';
    AppendNumber(body_, oy + height);
    body_ += " cm /I" + std::to_string(image) + " Do Q\n";
    return true;
  }

  bool Text(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
            const int16_t* dx, const Box* opaque, const Box* clip) override {
    if (!Begin(dc)) return !failed_;
    if (clip) {
      Push();
      Path d;
      d.Rect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
      body_ += d.str() + " W n\n";
    }
    if (opaque) {
      Path d;
      d.Rect(opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
      FillWith(d, PaintFor(dc.state.bkColor, R2_COPYPEN), false);
    }
    if (dc.state.bkMode == OPAQUE && count > 0) FillWith(Quad(run.cell), PaintFor(dc.state.bkColor, R2_COPYPEN), false);
    bool drawn = count == 0 || Glyphs(dc, font, run, text, count, dx);
    for (const font::DeviceQuad& q : run.decorations) FillWith(Quad(q), PaintFor(dc.state.textColor, R2_COPYPEN), false);
    if (clip) Pop();
    if (!drawn) failed_ = true;
    return drawn;
  }

  const font::RealizedFont* Font(const LOGFONT& request) override { return RealizeVectorFont(request); }

 private:
  using Outline = std::function<void(Path& d, double shift)>;

  double PageWidth() const { return paper_.widthPt ? paper_.widthPt : paper_.widthMm * 72 / 25.4; }
  double PageHeight() const { return paper_.heightPt ? paper_.heightPt : paper_.heightMm * 72 / 25.4; }

  bool Begin(Dc& dc) {
    if (!inPage_ || failed_) return false;
    ApplyClip(dc);
    return true;
  }
  bool Failed() {
    failed_ = true;
    return false;
  }

  // The document's objects, each at its offset in the file.
  void Put(const std::string& bytes) {
    if (!file_.Write(bytes.data(), bytes.size())) failed_ = true;
    written_ += bytes.size();
  }
  uint32_t NewObject() {
    offsets_.push_back(0);
    return static_cast<uint32_t>(offsets_.size() - 1);
  }
  static std::string Ref(uint32_t object) { return std::to_string(object) + " 0 R"; }
  void PutObject(uint32_t object, const std::string& body) {
    offsets_[object] = written_;
    Put(std::to_string(object) + " 0 obj\n" + body + "\nendobj\n");
  }
  void PutStream(uint32_t object, const std::string& dictionary, const std::string& data) {
    offsets_[object] = written_;
    Put(std::to_string(object) + " 0 obj\n<< " + dictionary + " /Length " + std::to_string(data.size()) +
        " >>\nstream\n");
    Put(data);
    Put("\nendstream\nendobj\n");
  }

  // The graphics state kept around what changes the clip for a while.
  void Push() {
    body_ += "q\n";
    stack_.push_back(gs_);
  }
  void Pop() {
    body_ += "Q\n";
    gs_ = stack_.back();
    stack_.pop_back();
  }

  // The DC's clip around what follows.
  void ApplyClip(Dc& dc) {
    if (clipVersion_ == dc.clipVersion) return;
    clipVersion_ = dc.clipVersion;
    CloseClip();
    const Region& clip = EffectiveClip(dc);
    Path d;
    for (const Band& band : clip.Bands()) {
      const int32_t* xs = clip.Spans(band);
      for (uint32_t i = 0; i + 1 < band.count; i += 2) d.Rect(xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
    }
    if (d.empty()) d.Rect(0, 0, 0, 0);
    Push();
    body_ += d.str() + " W n\n";
    clipOpen_ = true;
  }
  void CloseClip() {
    if (clipOpen_) Pop();
    clipOpen_ = false;
  }

  void SetBlend(Blend blend) {
    if (gs_.blend == blend) return;
    gs_.blend = blend;
    if (std::find(pageBlends_.begin(), pageBlends_.end(), blend) == pageBlends_.end()) pageBlends_.push_back(blend);
    body_ += "/G" + std::to_string(static_cast<int>(blend)) + " gs\n";
  }
  void Color(COLORREF c, const char* op) {
    body_ += Channel(GetRValue(c));
    body_ += ' ';
    body_ += Channel(GetGValue(c));
    body_ += ' ';
    body_ += Channel(GetBValue(c));
    body_ += op;
  }
  void SetFill(const RopPaint& paint) {
    SetBlend(paint.blend);
    if (gs_.fill == paint.color) return;
    gs_.fill = paint.color;
    Color(paint.color, " rg\n");
  }
  void SetStroke(const RopPaint& paint) {
    SetBlend(paint.blend);
    if (gs_.stroke == paint.color) return;
    gs_.stroke = paint.color;
    Color(paint.color, " RG\n");
  }

  void FillWith(const Path& d, const RopPaint& paint, bool evenOdd) {
    if (d.empty() || !paint.draws) return;
    SetFill(paint);
    body_ += d.str();
    body_ += evenOdd ? " f*\n" : " f\n";
  }

  // A brush that paints one colour over the whole shape; none for any other.
  static bool SolidFill(HBRUSH handle, int16_t rop2, RopPaint* paint) {
    if (!NeedsBrush(rop2)) return false;
    auto* brush = Get<BrushObject>(handle);
    if (!brush || brush->log.lbStyle == BS_NULL) return false;
    if (brush->log.lbStyle == BS_HATCHED && brush->log.lbHatch >= HS_HORIZONTAL && brush->log.lbHatch <= HS_DIAGCROSS)
      return false;
    *paint = PaintFor(brush->log.lbColor, rop2);
    return paint->draws;
  }

  // Filled with the brush, then outlined with the pen, as one operator where both take one path.
  void Shape(Dc& dc, HBRUSH brush, int16_t rop2, bool evenOdd, const Outline& outline) {
    RopPaint fill;
    bool solid = SolidFill(brush, rop2, &fill);
    PenStyle pen = PenOf(dc);
    if (solid && pen.drawn && pen.shift == 0 && !pen.underlay.draws && fill.blend == Blend::Normal &&
        pen.paint.blend == Blend::Normal) {
      Path d;
      outline(d, 0);
      if (d.empty()) return;
      SetFill(fill);
      SetPen(pen, pen.paint);
      body_ += d.str();
      body_ += evenOdd ? " B*\n" : " B\n";
      return;
    }
    Fill(dc, brush, rop2, evenOdd, outline);
    Stroke(dc, outline);
  }

  void Fill(Dc& dc, HBRUSH handle, int16_t rop2, bool evenOdd, const Outline& outline) {
    Path shape;
    if (!NeedsBrush(rop2)) {
      outline(shape, 0);
      FillWith(shape, PaintFor(0, rop2), evenOdd);
      return;
    }
    auto* brush = Get<BrushObject>(handle);
    if (!brush || brush->log.lbStyle == BS_NULL) return;
    RopPaint solid;
    if (SolidFill(handle, rop2, &solid)) {
      outline(shape, 0);
      FillWith(shape, solid, evenOdd);
      return;
    }
    outline(shape, 0);
    if (shape.empty()) return;
    if (dc.state.bkMode == OPAQUE) FillWith(shape, PaintFor(dc.state.bkColor, rop2), evenOdd);
    RopPaint ink = PaintFor(brush->log.lbColor, rop2);
    if (!ink.draws) return;
    // The hatch's lines are clipped to the shape, over the shape's extent in dots from the brush origin.
    double ox = dc.state.brushOrg.x, oy = dc.state.brushOrg.y;
    struct Bands {
      Path d;
      double ox, oy;
      void Rect(double x, double y, double w, double h) { d.Rect(ox + x * kDot, oy + y * kDot, w * kDot, h * kDot); }
      void Quad(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
        d.Move(ox + ax * kDot, oy + ay * kDot);
        d.Line(ox + bx * kDot, oy + by * kDot);
        d.Line(ox + cx * kDot, oy + cy * kDot);
        d.Line(ox + dx * kDot, oy + dy * kDot);
        d.Close();
      }
    } bands{Path{}, ox, oy};
    HatchBands(brush->log.lbHatch, (shape.x0() - ox) / kDot, (shape.y0() - oy) / kDot, (shape.x1() - ox) / kDot,
               (shape.y1() - oy) / kDot, bands);
    Push();
    body_ += shape.str();
    body_ += evenOdd ? " W* n\n" : " W n\n";
    FillWith(bands.d, ink, false);
    Pop();
  }

  struct PenStyle {
    bool drawn = false;
    RopPaint paint, underlay{false};  // underlay: a dashed line's gaps under OPAQUE
    double width = 0, shift = 0;
    int dash = -1;
    bool round = false;
  };

  PenStyle PenOf(Dc& dc) const {
    PenStyle s;
    auto* pen = Get<PenObject>(dc.state.pen);
    if (!pen || pen->log.lopnStyle == PS_NULL) return s;
    s.paint = PaintFor(pen->log.lopnColor, dc.state.rop2);
    if (!s.paint.draws) return s;
    s.drawn = true;
    int32_t width = PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x);
    UINT style = pen->log.lopnStyle;
    // No pen is thinner than one raster dot, the hairline.
    s.width = std::max<double>(width, kDot);
    // The raster device centres a pen of an odd number of dots on its pixels' centres.
    if (std::lround(s.width / kDot) % 2 == 1) s.shift = kDot / 2;
    if (width <= 1) {
      if (style >= PS_DASH && style <= PS_DASHDOTDOT) {
        s.dash = static_cast<int>(style);
        if (dc.state.bkMode == OPAQUE) s.underlay = PaintFor(dc.state.bkColor, dc.state.rop2);
      }
    } else {
      // Wide pens end and join in their own round shape.
      s.round = true;
    }
    return s;
  }

  void SetPen(const PenStyle& s, const RopPaint& paint, bool dashed = true) {
    SetStroke(paint);
    if (gs_.width != s.width) {
      gs_.width = s.width;
      AppendNumber(body_, s.width);
      body_ += " w\n";
    }
    if (gs_.round != s.round) {
      gs_.round = s.round;
      body_ += s.round ? "1 J 1 j\n" : "0 J 0 j\n";
    }
    int dash = dashed ? s.dash : -1;
    if (gs_.dash != dash) {
      gs_.dash = dash;
      if (dash < 0) {
        body_ += "[] 0 d\n";
      } else {
        const DashStyle& pattern = kDashes[dash - PS_DASH];
        body_ += '[';
        for (int i = 0; i < pattern.count; ++i) {
          if (i) body_ += ' ';
          AppendNumber(body_, pattern.lengths[i] * kDot);
        }
        body_ += "] 0 d\n";
      }
    }
  }

  void Stroke(Dc& dc, const Outline& outline) {
    PenStyle s = PenOf(dc);
    if (!s.drawn) return;
    Path d;
    outline(d, s.shift);
    if (d.empty()) return;
    if (s.underlay.draws) {
      SetPen(s, s.underlay, false);
      body_ += d.str() + " S\n";
    }
    SetPen(s, s.paint);
    body_ += d.str() + " S\n";
  }

  static Path Quad(const font::DeviceQuad& q) {
    Path d;
    d.Move(q.corner[0].x, q.corner[0].y);
    for (int i = 1; i < 4; ++i) d.Line(q.corner[i].x, q.corner[i].y);
    d.Close();
    return d;
  }

  // The document's face for an outline font, made on its first text.
  size_t DocFontOf(const font::RealizedFont& outline) {
    FT_Face face = outline.source->Face();
    auto index = static_cast<unsigned>(face->face_index);
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i].file == outline.filePath && fonts_[i].faceIndex == index) return i;
    DocFont f;
    f.file = outline.filePath;
    f.faceIndex = index;
    f.object = NewObject();
    // A name stands in the document as it is: letters, digits and dashes of it.
    const char* name = FT_Get_Postscript_Name(face);
    for (const char* c = name ? name : "Font"; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-') f.postScriptName += *c;
    if (f.postScriptName.empty()) f.postScriptName = "Font";
    f.unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
    auto em = [&](int32_t v) { return static_cast<int32_t>(std::lround(v * 1000.0 / f.unitsPerEm)); };
    f.bbox[0] = em(static_cast<int32_t>(face->bbox.xMin));
    f.bbox[1] = em(static_cast<int32_t>(face->bbox.yMin));
    f.bbox[2] = em(static_cast<int32_t>(face->bbox.xMax));
    f.bbox[3] = em(static_cast<int32_t>(face->bbox.yMax));
    f.ascent = em(face->ascender);
    f.descent = em(face->descender);
    f.capHeight = f.ascent;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2)
      f.capHeight = em(os2->sCapHeight);
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
      f.italicAngle = post->italicAngle / 65536.0;
    f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f.fixedPitch = FT_IS_FIXED_WIDTH(face);
    fonts_.push_back(f);
    return fonts_.size() - 1;
  }

  int32_t GlyphWidth(DocFont& f, FT_Face face, uint32_t glyph) {
    auto found = f.widths.find(glyph);
    if (found != f.widths.end()) return found->second;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    auto width = static_cast<int32_t>(std::lround(advance * 1000.0 / f.unitsPerEm));
    f.widths.emplace(glyph, width);
    return width;
  }

  // The run as one text object: its glyphs by index, each moved to where the layer put it.
  bool Glyphs(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
              const int16_t* dx) {
    GlyphPlacement p;
    if (!PlaceGlyphs(dc, font, run, text, count, dx, &p)) return false;
    if (p.ppemX <= 0 || p.ppemY <= 0) return true;
    size_t fontIndex = DocFontOf(*p.outline);
    DocFont& f = fonts_[fontIndex];
    if (std::find(pageFonts_.begin(), pageFonts_.end(), fontIndex) == pageFonts_.end()) pageFonts_.push_back(fontIndex);
    FT_Face face = p.outline->source->Face();
    RopPaint ink = PaintFor(dc.state.textColor, R2_COPYPEN);
    SetFill(ink);
    // FreeType's emboldening widens each outline by a 24th of the em; a stroke of that width does too.
    int mode = p.emboldened ? 2 : 0;
    if (p.emboldened) {
      PenStyle bold;
      bold.width = p.ppemY / 24;
      SetPen(bold, ink, false);
    }
    body_ += "BT\n";
    if (gs_.textMode != mode) {
      gs_.textMode = mode;
      body_ += mode ? "2 Tr\n" : "0 Tr\n";
    }
    body_ += "/F" + std::to_string(fontIndex) + " ";
    AppendNumber(body_, p.ppemY);
    body_ += " Tf";
    // The em is ppemY along the cell's downward direction; along the baseline it is ppemX.
    double stretch = p.ppemX / p.ppemY, sh = p.shear / p.ppemY;
    for (double v : {p.ax * stretch, p.ay * stretch, -(p.ax * sh + p.bx), -(p.ay * sh + p.by)}) {
      body_ += ' ';
      AppendMatrixNumber(v);
    }
    for (double v : {p.penX, p.penY}) {
      body_ += ' ';
      AppendNumber(body_, v);
    }
    body_ += " Tm [";
    // Positions along the baseline in thousandths of the em, where each glyph's own width moves
    // the pen; a difference is written before the glyph it moves.
    int64_t pen = 0;
    bool inString = false;
    for (size_t i = 0; i < count; ++i) {
      uint32_t glyph = p.glyphs[i];
      auto at = static_cast<int64_t>(std::llround(p.advances[i] * 1000 / p.ppemX));
      if (at != pen) {
        if (inString) body_ += '>';
        inString = false;
        body_ += std::to_string(pen - at);
      }
      if (!inString) body_ += '<';
      inString = true;
      AppendHex4(body_, glyph);
      uint32_t code = font::Cp1252ToUnicode(static_cast<BYTE>(text[i]));
      if (glyph != 0 && code != 0) f.unicodes.emplace(glyph, code);
      pen = at + GlyphWidth(f, face, glyph);
    }
    if (inString) body_ += '>';
    body_ += "] TJ\nET\n";
    return true;
  }

  // A matrix entry: four decimals, a turn's sines and cosines need them.
  void AppendMatrixNumber(double v) {
    long long tenThousandths = std::llround(v * 10000);
    if (tenThousandths == 0) {
      body_ += '0';
      return;
    }
    if (tenThousandths % 100 == 0) {
      AppendNumber(body_, static_cast<double>(tenThousandths) / 10000);
      return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(tenThousandths) / 10000);
    char* end = buffer + std::strlen(buffer);
    while (end[-1] == '0') *--end = 0;
    body_ += buffer;
  }

  // A subset tag of six capitals, the same for the same glyphs of the same face.
  static std::string SubsetTag(const DocFont& f) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    auto mix = [&](uint64_t v) {
      hash ^= v;
      hash *= 1099511628211ull;
    };
    for (char c : f.postScriptName) mix(static_cast<unsigned char>(c));
    for (const auto& entry : f.widths) mix(entry.first);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
      tag += static_cast<char>('A' + hash % 26);
      hash /= 26;
    }
    return tag;
  }

  // The face as Type 0 font over a TrueType CID font whose glyph indices are its CIDs, with its
  // widths and the characters each glyph stands for.
  void PutFont(DocFont& f) {
    std::set<uint32_t> codepoints, glyphs{0};
    for (const auto& entry : f.unicodes) codepoints.insert(entry.second);
    for (const auto& entry : f.widths) glyphs.insert(entry.first);
    std::string subset = SubsetFont(f.file, f.faceIndex, codepoints, glyphs, true);
    if (subset.empty()) {
      failed_ = true;
      return;
    }
    std::string deflated = Deflate(subset);
    if (deflated.empty()) {
      failed_ = true;
      return;
    }
    const std::string name = SubsetTag(f) + "+" + f.postScriptName;
    uint32_t fontFile = NewObject(), descriptor = NewObject(), cidFont = NewObject(), toUnicode = NewObject();
    PutStream(fontFile, "/Length1 " + std::to_string(subset.size()) + " /Filter /FlateDecode", deflated);
    // Flags: 1 fixed pitch, 32 not symbolic, 64 italic.
    int flags = 32 | (f.fixedPitch ? 1 : 0) | (f.italic ? 64 : 0);
    PutObject(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                              " /FontBBox [ " + std::to_string(f.bbox[0]) + " " + std::to_string(f.bbox[1]) + " " +
                              std::to_string(f.bbox[2]) + " " + std::to_string(f.bbox[3]) + " ] /ItalicAngle " +
                              Fixed(f.italicAngle) + " /Ascent " + std::to_string(f.ascent) + " /Descent " +
                              std::to_string(f.descent) + " /CapHeight " + std::to_string(f.capHeight) +
                              " /StemV 80 /FontFile2 " + Ref(fontFile) + " >>");
    // Widths by runs of consecutive glyphs: first [w w ...].
    std::string widths;
    uint32_t next = 0;
    bool open = false;
    for (const auto& [glyph, width] : f.widths) {
      if (!open || glyph != next) {
        if (open) widths += "]";
        widths += " " + std::to_string(glyph) + " [";
        open = true;
      } else {
        widths += " ";
      }
      widths += std::to_string(width);
      next = glyph + 1;
    }
    if (open) widths += "]";
    PutObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                           Ref(descriptor) + " /CIDToGIDMap /Identity /W [" + widths + " ] >>");
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most a hundred entries a block.
    for (auto it = f.unicodes.begin(); it != f.unicodes.end();) {
      size_t n = std::min<size_t>(100, static_cast<size_t>(std::distance(it, f.unicodes.end())));
      cmap += std::to_string(n) + " beginbfchar\n";
      for (size_t i = 0; i < n; ++i, ++it) {
        cmap += '<';
        AppendHex4(cmap, it->first);
        cmap += "> <";
        AppendHex4(cmap, it->second);
        cmap += ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    PutStream(toUnicode, "", cmap);
    PutObject(f.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [ " + Ref(cidFont) + " ] /ToUnicode " +
                            Ref(toUnicode) + " >>");
  }

  VectorPrinterSettings paper_;
  std::string title_;
  OutputFile file_;
  size_t written_ = 0;
  std::vector<size_t> offsets_;  // by object number; 0 is the free list's head
  std::vector<uint32_t> pages_;
  std::vector<DocFont> fonts_;
  // The page being drawn.
  std::string body_;
  Graphics gs_;
  std::vector<Graphics> stack_;
  std::vector<size_t> pageFonts_;
  std::vector<Blend> pageBlends_;
  std::vector<uint32_t> pageImages_;
  uint32_t clipVersion_ = 0;
  bool clipOpen_ = false;
  bool inPage_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<DcVector> MakePdfDevice(const VectorPrinterSettings& paper) {
  return std::make_unique<PdfDevice>(paper);
}

}  // namespace win16::gdi::vector
