// The vector printer's SVG pages, written as text: shapes as paths, texts as <text> elements
// placed glyph by glyph in subsets of the layer's own fonts, so a browser can find and select them.
#include "win16/gdi/vector/vector_device.h"

#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/vector/vector_patterns.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace win16::gdi::vector {
namespace {

std::string Number(double v) {
  std::string s;
  AppendNumber(s, v);
  return s;
}

// Path data: numbers apart by a space, where a minus sign does not already part them.
class PathData {
 public:
  void Command(char c) { d_ += c; }
  void Point(double x, double y) {
    Num(x);
    Num(y);
    Include(x, y);
  }
  void Num(double v) {
    Separate(v);
    AppendNumber(d_, v);
  }
  // The path's extent, for what is drawn over it.
  void Include(double x, double y) {
    x0_ = std::min(x0_, x), y0_ = std::min(y0_, y), x1_ = std::max(x1_, x), y1_ = std::max(y1_, y);
  }
  void Close() { d_ += 'z'; }
  void Rect(double x, double y, double w, double h) {
    Command('M');
    Point(x, y);
    Command('H');
    Num(x + w);
    Command('V');
    Num(y + h);
    Command('H');
    Num(x);
    Close();
    Include(x + w, y + h);
  }
  bool empty() const { return d_.empty(); }
  const std::string& str() const { return d_; }
  double x0() const { return x0_; }
  double y0() const { return y0_; }
  double x1() const { return x1_; }
  double y1() const { return y1_; }

 private:
  void Separate(double next) {
    if (d_.empty()) return;
    char last = d_.back();
    bool command = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
    if (!command && next >= 0) d_ += ' ';
  }
  std::string d_;
  double x0_ = 1e18, y0_ = 1e18, x1_ = -1e18, y1_ = -1e18;
};

std::string Color(COLORREF c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  // #rrggbb with pairs of equal digits shortens to #rgb.
  if (buffer[1] == buffer[2] && buffer[3] == buffer[4] && buffer[5] == buffer[6])
    return std::string{'#', buffer[1], buffer[3], buffer[5]};
  return buffer;
}

const char* BlendName(Blend blend) {
  switch (blend) {
    case Blend::Difference: return "difference";
    case Blend::Multiply: return "multiply";
    case Blend::Screen: return "screen";
    default: return nullptr;
  }
}

void AppendEscaped(std::string& out, const std::string& utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Text as XML character data: Windows-1252 to UTF-8; control codes, which XML 1.0 cannot
// carry even as references, are left out, and `kept` says which codes stayed.
std::string XmlText(const char* text, size_t count, std::vector<bool>* kept) {
  std::string out;
  if (kept) kept->assign(count, false);
  for (size_t i = 0; i < count; ++i) {
    auto code = static_cast<BYTE>(text[i]);
    if (code < 0x20 && code != '\t') continue;
    if (kept) (*kept)[i] = true;
    AppendEscaped(out, code == '\t' ? std::string(" ") : Utf8FromCp1252(text + i, 1));
  }
  return out;
}

// A face as the page embeds it: one file's face in one weight and style.
struct PageFont {
  std::string file;
  unsigned faceIndex = 0;
  std::string family;  // the file's own family, what a reader without @font-face finds
  bool bold = false, italic = false;
  std::set<uint32_t> codepoints;
};

// A bitmap of up to this many pixels is written as rectangles of its colours, a larger one as an image.
constexpr int64_t kMaxPixelsAsPaths = 16384;

class SvgDevice final : public DcVector {
 public:
  explicit SvgDevice(const VectorPrinterSettings& paper) : paper_(paper), units_(UnitsOf(paper)) {
    caps_ = VectorCaps(paper);
  }
  ~SvgDevice() override { file_.Discard(); }

  bool StartDoc(const std::string& output, const std::string& title) override {
    output_ = output;
    title_ = title;
    inPage_ = false;
    failed_ = false;
    return true;
  }

  bool StartPage(int page) override {
    if (!file_.Open(PrinterPageFileName(output_, page))) return false;
    body_.clear();
    fonts_.clear();
    classes_.clear();
    classOrder_.clear();
    clipVersion_ = 0;
    clipOpen_ = false;
    nextId_ = 0;
    inPage_ = true;
    return true;
  }

  bool EndPage() override {
    if (!inPage_) return false;
    inPage_ = false;
    CloseClip();
    std::string page = Header();
    page += body_;
    if (paper_.leftMm || paper_.topMm) page += "</g>\n";
    page += "</svg>\n";
    bool ok = file_.Write(page.data(), page.size());
    ok = ok && !failed_ && file_.Commit();
    file_.Discard();
    body_.clear();
    return ok;
  }

  bool EndDoc() override {
    bool ok = !failed_ && !inPage_;
    file_.Discard();
    inPage_ = false;
    return ok;
  }

  void AbortDoc() override {
    file_.Discard();
    inPage_ = false;
  }

  int WriteError() const override { return file_.ErrorNumber(); }

  bool Polygons(Dc& dc, const IntPoint* points, const int32_t* counts, int32_t polygons) override {
    if (!Begin(dc)) return !failed_;
    auto outline = [&](double shift) {
      PathData d;
      const IntPoint* p = points;
      for (int32_t i = 0; i < polygons; ++i) {
        d.Command('M');
        for (int32_t k = 0; k < counts[i]; ++k) d.Point(p[k].x + shift, p[k].y + shift);
        d.Close();
        p += counts[i];
      }
      return d;
    };
    const char* rule = dc.state.polyFillMode == WINDING ? "" : "fill-rule:evenodd;";
    Shape(dc, dc.state.brush, dc.state.rop2, rule, outline);
    return true;
  }

  bool Polyline(Dc& dc, const IntPoint* points, int32_t count) override {
    if (!Begin(dc)) return !failed_;
    const LineEnds e = PolylineEnds(dc, points, count, units_.dot);
    Stroke(dc, [&](double shift) {
      PathData d;
      d.Command('M');
      d.Point(e.startX + shift, e.startY + shift);
      for (int32_t k = 1; k + 1 < count; ++k) d.Point(points[k].x + shift, points[k].y + shift);
      d.Point(e.endX + shift, e.endY + shift);
      return d;
    });
    return true;
  }

  // The outline runs through the box's first and last dot, as on the raster printer; without a
  // pen the figure loses its right and bottom dot.
  bool Rectangle(Dc& dc, const Box& box) override {
    if (!Begin(dc)) return !failed_;
    double dot = units_.dot;
    double w = box.right - box.left - dot, h = box.bottom - box.top - dot;
    if (!HasPen(dc)) {
      if (w > 0 && h > 0)
        Fill(dc, dc.state.brush, dc.state.rop2, "", [&](double) {
          PathData d;
          d.Rect(box.left, box.top, w, h);
          return d;
        });
      return true;
    }
    Fill(dc, dc.state.brush, dc.state.rop2, "", [&](double) {
      PathData d;
      d.Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
      return d;
    });
    double inset = InsideFrame(dc) ? PenDeviceWidth(dc) / 2.0 : 0;
    Stroke(dc, [&](double shift) {
      PathData d;
      d.Rect(box.left + inset + shift, box.top + inset + shift, w - 2 * inset, h - 2 * inset);
      return d;
    });
    return true;
  }

  bool Ellipse(Dc& dc, const Box& box) override {
    if (!Begin(dc)) return !failed_;
    double w = box.right - box.left - units_.dot, h = box.bottom - box.top - units_.dot;
    if (w <= 0 || h <= 0) return true;
    // Two half arcs make the whole ellipse as one path.
    Shape(dc, dc.state.brush, dc.state.rop2, "", [&](double shift) {
      PathData d;
      double cx = box.left + w / 2 + shift, cy = box.top + h / 2 + shift;
      d.Command('M');
      d.Point(cx - w / 2, cy);
      for (int half = 0; half < 2; ++half) {
        d.Command('A');
        for (double v : {w / 2, h / 2, 0.0, 0.0, 1.0, half == 0 ? cx + w / 2 : cx - w / 2, cy}) d.Num(v);
      }
      d.Close();
      d.Include(cx - w / 2, cy - h / 2);
      d.Include(cx + w / 2, cy + h / 2);
      return d;
    });
    return true;
  }

  bool FillRegion(Dc& dc, const Region& region, HBRUSH brush, int16_t rop2) override {
    if (!Begin(dc)) return !failed_;
    Fill(dc, brush, rop2, "", [&](double) {
      PathData d;
      for (const Band& band : region.Bands()) {
        const int32_t* xs = region.Spans(band);
        for (uint32_t i = 0; i + 1 < band.count; i += 2) d.Rect(xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
      }
      return d;
    });
    return true;
  }

  bool Image(Dc& dc, const Box& target, bool flipX, bool flipY, const Surface& source, const Box& from, bool mirrorX,
             bool mirrorY) override {
    if (!Begin(dc)) return !failed_;
    int32_t w = from.right - from.left, h = from.bottom - from.top;
    if (w <= 0 || h <= 0 || target.Empty()) return true;
    const ImagePlace place = PlaceImage(target, flipX, flipY, mirrorX, mirrorY, units_.dot);
    const double sx = place.width / w, sy = place.height / h, ox = place.x, oy = place.y;
    if (int64_t(w) * h <= kMaxPixelsAsPaths) {
      // Stretched pixels stay sharp squares, as GDI stretches them: runs of a colour as
      // rectangles, which every reader fills alike, where a reader may smooth an image.
      std::map<COLORREF, PathData> runs;
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w;) {
          COLORREF c = SourcePixel(source, from.left + x, from.top + y);
          int32_t end = x + 1;
          while (end < w && SourcePixel(source, from.left + end, from.top + y) == c) ++end;
          double x0 = ox + sx * x, x1 = ox + sx * end, y0 = oy + sy * y, y1 = oy + sy * (y + 1);
          runs[c].Rect(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
          x = end;
        }
      }
      for (const auto& [color, d] : runs) Element(d, "fill:" + Color(color));
      return true;
    }
    std::string png = PngOf(source, from);
    if (png.empty()) return Failed();
    body_ += "<image width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" transform=\"matrix(" +
             Number(sx) + " 0 0 " + Number(sy) + " " + Number(ox) + " " + Number(oy) +
             ")\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" xlink:href=\"data:image/png;base64," +
             Base64(png) + "\"/>\n";
    return true;
  }

  bool Text(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
            const int16_t* dx, const Box* opaque, const Box* clip) override {
    if (!Begin(dc)) return !failed_;
    std::string clipId;
    if (clip) {
      clipId = ClipPath([&] {
        PathData d;
        d.Rect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
        return d;
      }(), "");
      body_ += "<g clip-path=\"url(#" + clipId + ")\">\n";
    }
    if (opaque) {
      PathData d;
      d.Rect(opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
      Element(d, "fill:" + Color(dc.state.bkColor));
    }
    if (dc.state.bkMode == OPAQUE && count > 0) Element(Quad(run.cell), "fill:" + Color(dc.state.bkColor));
    bool drawn = count == 0 || Glyphs(dc, font, run, text, count, dx);
    for (const font::DeviceQuad& q : run.decorations) Element(Quad(q), "fill:" + Color(dc.state.textColor));
    if (clip) body_ += "</g>\n";
    if (!drawn) failed_ = true;
    return drawn;
  }

  const font::RealizedFont* Font(const LOGFONT& request) override {
    return RealizeVectorFont(request, units_.fontDpi, units_.rasterDpi);
  }

 private:
  using Outline = std::function<PathData(double shift)>;

  bool Begin(Dc& dc) {
    if (!inPage_ || failed_) return false;
    ApplyClip(dc);
    return true;
  }
  bool Failed() {
    failed_ = true;
    return false;
  }

  // The page's head: its size, title, fonts and styles, known only once its body is written. A
  // face that cannot be cut fails the page, as one that cannot be embedded fails a PDF.
  std::string Header() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    double widthMm = paper_.widthMm, heightMm = paper_.heightMm;
    double w = widthMm * units_.perMm, h = heightMm * units_.perMm;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";
    if (units_.pixels) {
      // A display's picture: its device area in pixels is its size.
      w = caps_.horzRes + paper_.leftMm * units_.perMm;
      h = caps_.vertRes + paper_.topMm * units_.perMm;
      out += "width=\"" + Number(w) + "\" height=\"" + Number(h) + "\"";
    } else {
      double wPt = paper_.widthPt ? paper_.widthPt : widthMm * 72 / 25.4;
      double hPt = paper_.heightPt ? paper_.heightPt : heightMm * 72 / 25.4;
      w = wPt * units_.perMm * 25.4 / 72;
      h = hPt * units_.perMm * 25.4 / 72;
      out += "width=\"" + Number(wPt) + "pt\" height=\"" + Number(hPt) + "pt\"";
    }
    out += " viewBox=\"0 0 " + Number(w) + " " + Number(h) + "\" xml:space=\"preserve\">\n";
    if (!title_.empty()) {
      out += "<title>" + XmlText(title_.data(), title_.size(), nullptr) + "</title>\n";
    }
    out += "<style>\n";
    for (size_t i = 0; i < fonts_.size(); ++i) {
      const PageFont& f = fonts_[i];
      std::string subset = SubsetFont(f.file, f.faceIndex, f.codepoints);
      if (subset.empty()) {
        failed_ = true;
        continue;
      }
      out += "@font-face{font-family:kdx" + std::to_string(i) + ";font-weight:" + (f.bold ? "700" : "400") +
             ";font-style:" + (f.italic ? "italic" : "normal") + ";src:url(data:font/ttf;base64," + Base64(subset) +
             ")}\n";
    }
    // Texts are placed glyph by glyph: nothing may move, join or hint them.
    out += "text{font-kerning:none;font-variant-ligatures:none;text-rendering:geometricPrecision}\n";
    for (const std::string& style : classOrder_) out += "." + classes_.at(style) + "{" + style + "}\n";
    out += "</style>\n";
    if (paper_.leftMm || paper_.topMm)
      out += "<g transform=\"translate(" + Number(paper_.leftMm * units_.perMm) + " " +
             Number(paper_.topMm * units_.perMm) + ")\">\n";
    return out;
  }

  // Page styles shared by their elements as classes.
  const std::string& Class(const std::string& style) {
    auto found = classes_.find(style);
    if (found != classes_.end()) return found->second;
    classOrder_.push_back(style);
    return classes_.emplace(style, "k" + std::to_string(classes_.size())).first->second;
  }

  void Element(const PathData& d, const std::string& style) {
    if (d.empty()) return;
    body_ += "<path class=\"" + Class(style) + "\" d=\"" + d.str() + "\"/>\n";
  }

  std::string ClipPath(const PathData& d, const char* rule) {
    std::string id = "c" + std::to_string(++nextId_);
    body_ += "<clipPath id=\"" + id + "\"><path d=\"" + d.str() + "\"" + (*rule ? " clip-rule=\"evenodd\"" : "") +
             "/></clipPath>\n";
    return id;
  }

  // The DC's clip as a group around what follows, none where it is the whole printable area.
  void ApplyClip(Dc& dc) {
    if (clipVersion_ == dc.clipVersion) return;
    clipVersion_ = dc.clipVersion;
    CloseClip();
    const Region& clip = EffectiveClip(dc);
    const auto& bands = clip.Bands();
    // A clip of the whole printable area is left out where that area is the whole paper.
    const bool wholePaper = !paper_.leftMm && !paper_.topMm && !paper_.printableWidthMm && !paper_.printableHeightMm;
    if (wholePaper && bands.size() == 1 && bands[0].count == 2) {
      const int32_t* xs = clip.Spans(bands[0]);
      if (xs[0] <= 0 && bands[0].top <= 0 && xs[1] >= caps_.horzRes && bands[0].bottom >= caps_.vertRes) return;
    }
    PathData d;
    for (const Band& band : bands) {
      const int32_t* xs = clip.Spans(band);
      for (uint32_t i = 0; i + 1 < band.count; i += 2) d.Rect(xs[i], band.top, xs[i + 1] - xs[i], band.bottom - band.top);
    }
    if (d.empty()) d.Rect(0, 0, 0, 0);
    body_ += "<g clip-path=\"url(#" + ClipPath(d, "") + ")\">\n";
    clipOpen_ = true;
  }
  void CloseClip() {
    if (clipOpen_) body_ += "</g>\n";
    clipOpen_ = false;
  }

  // The paint of a ROP2 mode as style properties; empty when it draws nothing.
  static std::string Paint(const char* property, COLORREF color, int16_t rop2) {
    RopPaint paint = PaintFor(color, rop2);
    if (!paint.draws) return {};
    std::string style = std::string(property) + ":" + Color(paint.color);
    if (const char* blend = BlendName(paint.blend)) style += std::string(";mix-blend-mode:") + blend;
    return style;
  }

  // Filled with the brush, then outlined with the pen, as one element where both take one path.
  void Shape(Dc& dc, HBRUSH brush, int16_t rop2, const char* rule, const Outline& outline) {
    std::string fill = SolidFill(brush, rop2, rule);
    StrokeStyle stroke = PenStroke(dc);
    if (!fill.empty() && stroke.drawn && stroke.shift == 0 && stroke.underlay.empty() &&
        fill.find("mix-blend") == std::string::npos && stroke.style.find("mix-blend") == std::string::npos) {
      Element(outline(0), fill + ";" + stroke.style);
      return;
    }
    Fill(dc, brush, rop2, rule, outline);
    Stroke(dc, outline);
  }

  // A brush that paints one colour over the whole shape, as a style; empty for any other.
  static std::string SolidFill(HBRUSH handle, int16_t rop2, const char* rule) {
    if (!NeedsBrush(rop2)) return {};
    auto* brush = Get<BrushObject>(handle);
    if (!brush || brush->log.lbStyle == BS_NULL) return {};
    if (brush->log.lbStyle == BS_HATCHED && brush->log.lbHatch >= HS_HORIZONTAL && brush->log.lbHatch <= HS_DIAGCROSS)
      return {};
    std::string paint = Paint("fill", brush->log.lbColor, rop2);
    return paint.empty() ? paint : std::string(rule) + paint;
  }

  void Fill(Dc& dc, HBRUSH handle, int16_t rop2, const char* rule, const Outline& outline) {
    if (!NeedsBrush(rop2)) {
      std::string paint = Paint("fill", 0, rop2);
      if (!paint.empty()) Element(outline(0), rule + paint);
      return;
    }
    auto* brush = Get<BrushObject>(handle);
    if (!brush || brush->log.lbStyle == BS_NULL) return;
    std::string solid = SolidFill(handle, rop2, rule);
    if (!solid.empty()) {
      Element(outline(0), solid);
      return;
    }
    PathData shape = outline(0);
    if (shape.empty()) return;
    if (dc.state.bkMode == OPAQUE) {
      std::string back = Paint("fill", dc.state.bkColor, rop2);
      if (!back.empty()) Element(shape, rule + back);
    }
    std::string ink = Paint("fill", brush->log.lbColor, rop2);
    if (ink.empty()) return;
    // The hatch's lines are clipped to the shape, over the shape's extent in dots from the brush origin.
    double x0 = shape.x0(), y0 = shape.y0(), x1 = shape.x1(), y1 = shape.y1();
    double dot = units_.dot, ox = dc.state.brushOrg.x, oy = dc.state.brushOrg.y;
    struct Bands {
      PathData d;
      double dot, ox, oy;
      void Rect(double x, double y, double w, double h) { d.Rect(ox + x * dot, oy + y * dot, w * dot, h * dot); }
      void Quad(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
        d.Command('M');
        d.Point(ox + ax * dot, oy + ay * dot);
        d.Point(ox + bx * dot, oy + by * dot);
        d.Point(ox + cx * dot, oy + cy * dot);
        d.Point(ox + dx * dot, oy + dy * dot);
        d.Close();
      }
    } bands{PathData{}, dot, ox, oy};
    HatchBands(brush->log.lbHatch, (x0 - ox) / dot, (y0 - oy) / dot, (x1 - ox) / dot, (y1 - oy) / dot, bands);
    std::string clipId = ClipPath(shape, rule);
    body_ += "<g clip-path=\"url(#" + clipId + ")\">\n";
    Element(bands.d, ink);
    body_ += "</g>\n";
  }

  struct StrokeStyle {
    bool drawn = false;
    std::string style, underlay;  // stroke properties only; underlay: a dashed line's gaps under OPAQUE
    double shift = 0;
  };

  StrokeStyle PenStroke(Dc& dc) const {
    StrokeStyle s;
    auto* pen = Get<PenObject>(dc.state.pen);
    if (!pen || pen->log.lopnStyle == PS_NULL) return s;
    std::string paint = Paint("stroke", pen->log.lopnColor, dc.state.rop2);
    if (paint.empty()) return s;
    s.drawn = true;
    int32_t width = PenWidthToDevice(dc.state.mapping, pen->log.lopnWidth.x);
    UINT style = pen->log.lopnStyle;
    double dot = units_.dot;
    // No pen is thinner than one raster dot, the hairline.
    double lineWidth = std::max<double>(width, dot);
    // The raster device centres a pen of an odd number of dots on its pixels' centres.
    if (std::lround(lineWidth / dot) % 2 == 1) s.shift = dot / 2;
    std::string common = "stroke-width:" + Number(lineWidth);
    if (width <= 1) {
      common += ";stroke-miterlimit:10";
      if (style >= PS_DASH && style <= PS_DASHDOTDOT) {
        if (dc.state.bkMode == OPAQUE) {
          std::string gaps = Paint("stroke", dc.state.bkColor, dc.state.rop2);
          if (!gaps.empty()) s.underlay = common + ";" + gaps;
        }
        const DashStyle& dash = kDashes[style - PS_DASH];
        common += ";stroke-dasharray:";
        for (int i = 0; i < dash.count; ++i) common += (i ? "," : "") + Number(dash.lengths[i] * dot);
      }
    } else {
      // Wide pens end and join in their own round shape.
      common += ";stroke-linecap:round;stroke-linejoin:round";
    }
    s.style = common + ";" + paint;
    return s;
  }

  void Stroke(Dc& dc, const Outline& outline) {
    StrokeStyle s = PenStroke(dc);
    if (!s.drawn) return;
    PathData d = outline(s.shift);
    if (!s.underlay.empty()) Element(d, "fill:none;" + s.underlay);
    Element(d, "fill:none;" + s.style);
  }

  static PathData Quad(const font::DeviceQuad& q) {
    PathData d;
    d.Command('M');
    for (const font::DevicePoint& c : q.corner) d.Point(c.x, c.y);
    d.Close();
    return d;
  }

  // The page's face for an outline font, its characters noted for the subset.
  size_t PageFontOf(const GlyphPlacement& p) {
    const font::RealizedFont& outline = *p.outline;
    unsigned index = static_cast<unsigned>(outline.source->Face()->face_index);
    bool bold = p.fileBold || p.emboldened, italic = p.fileItalic;
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i].file == outline.filePath && fonts_[i].faceIndex == index && fonts_[i].bold == bold &&
          fonts_[i].italic == italic)
        return i;
    PageFont f;
    f.file = outline.filePath;
    f.faceIndex = index;
    // The family stands in a style's quotes: only letters, digits, spaces and dashes of it.
    for (char c : outline.fileFamily)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_') f.family += c;
    f.bold = bold;
    f.italic = italic;
    fonts_.push_back(f);
    return fonts_.size() - 1;
  }

  bool Glyphs(Dc& dc, const font::RealizedFont& font, const font::TextRun& run, const char* text, size_t count,
              const int16_t* dx) {
    GlyphPlacement p;
    if (!PlaceGlyphs(dc, font, run, text, count, dx, &p)) return false;
    std::vector<bool> kept;
    std::string chars = XmlText(text, count, &kept);
    if (chars.empty()) return true;
    size_t fontIndex = PageFontOf(p);
    PageFont& pageFont = fonts_[fontIndex];
    for (size_t i = 0; i < count; ++i)
      if (kept[i]) pageFont.codepoints.insert(font::Cp1252ToUnicode(static_cast<BYTE>(text[i])));
    // The font's size is its em in device units; a font drawn wider or narrower, slanted or
    // turned gets a matrix, and its positions along the baseline are taken in that matrix.
    double size = p.ppemY, stretch = p.ppemX / p.ppemY;
    bool plain = p.ax == 1 && p.ay == 0 && p.bx == 0 && p.by == 1 && stretch == 1 && p.shear == 0;
    std::string style = "font-family:kdx" + std::to_string(fontIndex) + ",'" + pageFont.family +
                        "';font-size:" + Number(size) + "px" + (pageFont.bold ? ";font-weight:700" : "") +
                        (pageFont.italic ? ";font-style:italic" : "") + ";fill:" + Color(dc.state.textColor);
    std::string x;
    for (size_t i = 0; i < count; ++i) {
      if (!kept[i]) continue;
      if (!x.empty()) x += ' ';
      AppendNumber(x, plain ? p.penX + p.advances[i] : p.advances[i] / stretch);
    }
    body_ += "<text class=\"" + Class(style) + "\" x=\"" + x + "\" y=\"" + Number(plain ? p.penY : 0) + "\"";
    if (!plain) {
      double sh = p.shear / p.ppemY;
      body_ += " transform=\"matrix(" + Number4(p.ax * stretch) + " " + Number4(p.ay * stretch) + " " +
               Number4(p.ax * sh + p.bx) + " " + Number4(p.ay * sh + p.by) + " " + Number(p.penX) + " " + Number(p.penY) +
               ")\"";
    }
    body_ += ">" + chars + "</text>\n";
    return true;
  }

  static std::string Number4(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    char* end = buffer + std::strlen(buffer);
    while (end[-1] == '0') *--end = 0;
    if (end[-1] == '.') *--end = 0;
    return buffer;
  }

  VectorPrinterSettings paper_;
  DeviceUnits units_;
  DeviceCaps caps_;
  std::string output_, title_;
  OutputFile file_;
  std::string body_;
  std::vector<PageFont> fonts_;
  std::map<std::string, std::string> classes_;  // style to class name
  std::vector<std::string> classOrder_;
  uint32_t clipVersion_ = 0;
  bool clipOpen_ = false;
  uint32_t nextId_ = 0;
  bool inPage_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<DcVector> MakeSvgDevice(const VectorPrinterSettings& paper) {
  return std::make_unique<SvgDevice>(paper);
}

}  // namespace win16::gdi::vector
