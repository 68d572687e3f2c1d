// Data files to charts. Values become 16-bit fields scaled by 10^d, with d the most decimals the
// data shows, lowered until the rounded axis range fits 16 bits.
#include "frontend/import.h"

#include "frontend/autoscale.h"
#include "frontend/colors.h"
#include "frontend/files.h"
#include "frontend/labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>

namespace kdxfront {
namespace {

constexpr int kMaxDrawnBars = 200;  // the most bars the library draws
constexpr int kMaxDecimals = 4;
constexpr int kLabelledBars = 12;
constexpr size_t kLegendSeries = 8;  // more series than this would not fit a legend row  // more bars than this leave no room for value labels

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Number {
  double value;
  int decimals;  // digits after the point as written
};

std::optional<Number> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end || !std::isfinite(v) || std::isalpha(static_cast<unsigned char>(s[0]))) return std::nullopt;
  int decimals = 0;
  if (const char* dot = std::strchr(s, '.')) {
    const char* d = dot + 1;
    while (std::isdigit(static_cast<unsigned char>(*d))) ++d, ++decimals;
  }
  if (std::strpbrk(s, "eE")) decimals = 0;  // exponent forms: scaled by their magnitude alone
  return Number{v, decimals};
}

int64_t Scaled(double v, int decimals) { return std::llround(v * std::pow(10.0, decimals)); }

bool Fits(int64_t v) { return v >= -32768 && v <= 32767; }

class Importer {
 public:
  Importer(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& what) const { throw ChartFileError(file_ + ": " + what); }
  [[noreturn]] void Fail(size_t row, const std::string& column, const std::string& what) const {
    // Rows as a spreadsheet numbers them: the header is row 1.
    Fail("row " + std::to_string(row + 2) + ", column '" + column + "': " + what);
  }

  std::unique_ptr<Chart> Run(const std::string& text, char separator) {
    if (!separator) {
      std::string first = text.substr(0, text.find('\n'));
      separator = first.find('\t') != std::string::npos ? '\t' : ',';
    }
    auto rows = ParseDelimited(text, separator);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::vector<std::string>& r) {
                                return std::all_of(r.begin(), r.end(), [](const std::string& c) { return Trim(c).empty(); });
                              }),
               rows.end());
    if (rows.empty()) Fail("no header row");
    header_ = rows.front();
    rows.erase(rows.begin());
    rows_ = std::move(rows);
    FindColumns();
    if (rows_.empty()) Fail("no data rows under the header");
    if (rows_.size() > static_cast<size_t>(kMaxDrawnBars))
      Fail(std::to_string(rows_.size()) + " rows of bars, more than the " + std::to_string(kMaxDrawnBars) +
           " bars a chart can draw");
    return Build();
  }

 private:
  int Column(std::initializer_list<const char*> names) const {
    for (size_t i = 0; i < header_.size(); ++i)
      for (const char* n : names)
        if (Lower(Trim(header_[i])) == n) return static_cast<int>(i);
    return -1;
  }

  void FindColumns() {
    position_ = Column({"position", "pos", "x"});
    category_ = Column({"category"});
    label_ = Column({"label"});
    low_ = Column({"low"});
    high_ = Column({"high"});
    open_ = Column({"open"});
    close_ = Column({"close"});
    description_ = Column({"description"});
    z_ = Column({"z"});
    depth_ = Column({"depth"});
    series_ = Column({"series"});
    color_ = Column({"color", "colour"});
    if (low_ < 0 || high_ < 0) {
      std::string seen;
      for (const auto& h : header_) seen += (seen.empty() ? "" : ", ") + Trim(h);
      Fail("the header needs columns named low and high (found: " + seen + ")");
    }
    if (position_ >= 0 && category_ >= 0) Fail("give either a position or a category column, not both");
  }

  std::string Cell(size_t row, int column) const {
    if (column < 0 || static_cast<size_t>(column) >= rows_[row].size()) return "";
    return Trim(rows_[row][static_cast<size_t>(column)]);
  }

  std::optional<Number> NumberAt(size_t row, int column, bool required) const {
    std::string s = Cell(row, column);
    if (s.empty()) {
      if (required) Fail(row, Trim(header_[static_cast<size_t>(column)]), "a number is needed");
      return std::nullopt;
    }
    auto n = ParseNumber(s);
    if (!n) Fail(row, Trim(header_[static_cast<size_t>(column)]), "'" + s + "' is not a number");
    return n;
  }

  // The largest power of ten (down from the data's own decimals) at which every value and the
  // rounded range around them fit 16 bits.
  int Decimals(const std::vector<double>& values, int most, AxisRange* range, double widen = 0) const {
    double lo = *std::min_element(values.begin(), values.end()) - widen;
    double hi = *std::max_element(values.begin(), values.end()) + widen;
    for (int d = std::min(most, kMaxDecimals); d >= -kMaxDecimals; --d) {
      AxisRange r = Autoscale(Scaled(lo, d), Scaled(hi, d));
      if (Fits(r.minimum) && Fits(r.maximum)) {
        *range = r;
        return d;
      }
    }
    Fail("values beyond the range 16-bit fields can hold at any scale");
  }

  std::unique_ptr<Chart> Build() {
    const size_t n = rows_.size();
    // Values.
    struct Row {
      Number low, high;
      std::optional<Number> open, close, position;
    };
    std::vector<Row> data(n);
    std::vector<double> values;
    int most = 0;
    for (size_t i = 0; i < n; ++i) {
      Row& r = data[i];
      r.low = *NumberAt(i, low_, true);
      r.high = *NumberAt(i, high_, true);
      if (r.low.value > r.high.value) Fail(i, Trim(header_[static_cast<size_t>(low_)]), "low is above high");
      r.open = NumberAt(i, open_, false);
      r.close = NumberAt(i, close_, false);
      for (auto* m : {&r.open, &r.close})
        if (*m && ((*m)->value < r.low.value || (*m)->value > r.high.value))
          Fail(i, Trim(header_[static_cast<size_t>(m == &r.open ? open_ : close_)]), "outside low..high");
      for (const Number* v : {&r.low, &r.high, r.open ? &*r.open : nullptr, r.close ? &*r.close : nullptr})
        if (v) values.push_back(v->value), most = std::max(most, v->decimals);
      if (position_ >= 0) r.position = NumberAt(i, position_, true);
    }
    AxisRange valueRange;
    int dv = Decimals(values, most, &valueRange);
    {
      // Vertical division values run along the axis, about 2.2 mm a character.
      int64_t lo = Scaled(*std::min_element(values.begin(), values.end()), dv);
      int64_t hi = Scaled(*std::max_element(values.begin(), values.end()), dv);
      int places = Places(valueRange.majorStep, dv);
      size_t chars = std::max(FormatScaled(static_cast<int32_t>(valueRange.minimum), dv, places).size(),
                              FormatScaled(static_cast<int32_t>(valueRange.maximum), dv, places).size());
      valueRange = Legible(valueRange, lo, hi, PlotHeightMm(), chars * 2.2 + 2);
    }

    auto chart = std::make_unique<Chart>(static_cast<int16_t>(n), 0);
    KDXHDR& h = chart->hdr();
    h.barAxis = 0;
    SetAxis(h.axisV, valueRange);
    chart->labels.axis[1].decimals = dv;
    chart->labels.axis[1].places = Places(valueRange.majorStep, dv);
    CopyText(h.axisV.title, sizeof h.axisV.title, "Value");

    // Positions: numbers, or slots of ten units for categories in their order.
    std::vector<int64_t> positions(n);
    int64_t barWidth;
    if (r_numeric()) {
      std::vector<double> ps;
      int pmost = 0;
      for (auto& r : data) ps.push_back(r.position->value), pmost = std::max(pmost, r.position->decimals);
      std::vector<double> sorted = ps;
      std::sort(sorted.begin(), sorted.end());
      double gap = 0;
      for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] > sorted[i - 1] && (gap == 0 || sorted[i] - sorted[i - 1] < gap)) gap = sorted[i] - sorted[i - 1];
      if (gap == 0) gap = sorted.back() != 0 ? std::fabs(sorted.back()) / 5 : 1;
      AxisRange posRange;
      // Bars six tenths of the closest spacing wide, centred on their positions.
      int dp = Decimals(ps, std::max(pmost, 1), &posRange, gap * 0.5);
      {
        int64_t lo = Scaled(sorted.front() - gap * 0.5, dp), hi = Scaled(sorted.back() + gap * 0.5, dp);
        int places = Places(posRange.majorStep, dp);
        size_t chars = std::max(FormatScaled(static_cast<int32_t>(posRange.minimum), dp, places).size(),
                                FormatScaled(static_cast<int32_t>(posRange.maximum), dp, places).size());
        posRange = Legible(posRange, lo, hi, PlotWidthMm(), chars * 2.4 + 3);
      }
      barWidth = std::max<int64_t>(1, Scaled(gap * 0.6, dp));
      for (size_t i = 0; i < n; ++i) positions[i] = Scaled(ps[i], dp) - barWidth / 2;
      SetAxis(h.axisH, posRange);
      chart->labels.axis[0].decimals = dp;
      chart->labels.axis[0].places = Places(posRange.majorStep, dp);
      if (label_ >= 0 && series_ < 0)
        for (size_t i = 0; i < n; ++i)
          if (!Cell(i, label_).empty()) chart->labels.axis[0].texts[static_cast<int16_t>(Scaled(ps[i], dp))] = AxisText(i, label_);
      CopyText(h.axisH.title, sizeof h.axisH.title, Trim(header_[static_cast<size_t>(position_)]).c_str());
    } else {
      int names = category_ >= 0 ? category_ : label_;
      size_t longest = 1;
      for (size_t i = 0; i < n; ++i) {
        positions[i] = static_cast<int64_t>(i) * 10 + 2;
        std::string text = names >= 0 ? AxisText(i, names) : std::to_string(i + 1);
        longest = std::max(longest, text.size());
        chart->labels.axis[0].texts[static_cast<int16_t>(i * 10)] = text;
      }
      barWidth = 6;
      // Every k-th category named when all of them would not fit side by side (about 2 mm a
      // character at the label size, over the plot's width).
      double slotMm = PlotWidthMm() / static_cast<double>(n);
      int64_t every = std::max<int64_t>(1, static_cast<int64_t>(std::ceil((longest * 2.4 + 3) / slotMm)));
      SetAxis(h.axisH, AxisRange{0, static_cast<int64_t>(n) * 10, 10 * every, every > 1 ? 10 : 0});
      CopyText(h.axisH.title, sizeof h.axisH.title, names >= 0 ? Trim(header_[static_cast<size_t>(names)]).c_str() : "");
    }

    const bool labelled = n <= static_cast<size_t>(kLabelledBars);
    // Narrow bars get a depth to match their width, so their boxes do not hide each other.
    double axisUnits = static_cast<double>(h.axisH.maximum - h.axisH.minimum);
    double widthMm = PlotWidthMm() * static_cast<double>(barWidth) / axisUnits;
    int16_t depth = static_cast<int16_t>(std::clamp<int64_t>(std::llround(widthMm), 1, 6));
    for (size_t i = 0; i < n; ++i) {
      KDXBAR& b = chart->bar(static_cast<int16_t>(i));
      const Row& r = data[i];
      b.position = static_cast<int16_t>(positions[i]);
      b.width = static_cast<int16_t>(-barWidth);
      b.depth = depth;
      b.low = static_cast<int16_t>(Scaled(r.low.value, dv));
      b.high = static_cast<int16_t>(Scaled(r.high.value, dv));
      b.labelFlags = labelled ? 1 | 2 : 0;
      ValueLabel(b.lowLabel, b.low, dv, &b.labelFlags, 1);
      ValueLabel(b.highLabel, b.high, dv, &b.labelFlags, 2);
      b.openLength = b.closeLength = 0;
      if (r.open) {
        b.open = static_cast<int16_t>(Scaled(r.open->value, dv));
        b.openLength = 2;
        if (labelled) b.labelFlags |= 4;
        ValueLabel(b.openLabel, b.open, dv, &b.labelFlags, 4);
      }
      if (r.close) {
        b.close = static_cast<int16_t>(Scaled(r.close->value, dv));
        b.closeLength = 2;
        if (labelled) b.labelFlags |= 8;
        ValueLabel(b.closeLabel, b.close, dv, &b.labelFlags, 8);
      }
      if (description_ >= 0) {
        std::string d = Cell(i, description_);
        if (d.size() > sizeof b.description - 1)
          Fail(i, Trim(header_[static_cast<size_t>(description_)]),
               "text of " + std::to_string(d.size()) + " characters is longer than " + std::to_string(sizeof b.description - 1));
        CopyText(b.description, sizeof b.description, d.c_str());
      }
      Millimetres(i, z_, &b.z);
      Millimetres(i, depth_, &b.depth);
      if (series_ >= 0) Series(*chart, i, b);
      // A bar a pixel or two wide would show only its outline.
      if (widthMm < 2) b.outlineColor = b.frontBrush.lbColor;
      if (color_ >= 0 && !Cell(i, color_).empty()) {
        auto c = ParseColor(Cell(i, color_));
        if (!c)
          Fail(i, Trim(header_[static_cast<size_t>(color_)]),
               "'" + Cell(i, color_) + "' is not a colour: use #RRGGBB, #RGB, 0x00BBGGRR or one of " + ColorNames());
        b.frontBrush.lbColor = *c;
        // The sides a quarter darker, so the box reads as a solid.
        b.sideBrush.lbColor = RGB(GetRValue(*c) * 3 / 4, GetGValue(*c) * 3 / 4, GetBValue(*c) * 3 / 4);
      }
    }
    if (series_names_.size() > 1 && LegendFits(chart->hdr())) return WithLegend(std::move(chart));
    return chart;
  }

  void Millimetres(size_t row, int column, int16_t* out) const {
    if (column < 0) return;
    auto v = NumberAt(row, column, false);
    if (!v) return;
    if (v->value != std::floor(v->value) || !Fits(static_cast<int64_t>(v->value)))
      Fail(row, Trim(header_[static_cast<size_t>(column)]), "'" + Cell(row, column) + "' is not whole millimetres");
    *out = static_cast<int16_t>(v->value);
  }

  // Bars of one series share a colour and, for a few series, a legend entry named by the
  // series' first label.
  void Series(Chart& chart, size_t row, KDXBAR& b) {
    static const COLORREF kPalette[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 255, 255),
                                        RGB(255, 0, 255), RGB(255, 128, 0), RGB(192, 192, 192), RGB(128, 128, 255)};
    std::string key = Cell(row, series_);
    auto it = std::find(series_names_.begin(), series_names_.end(), key);
    size_t index = static_cast<size_t>(it - series_names_.begin());
    if (it == series_names_.end()) {
      series_names_.push_back(key);
      series_texts_.push_back(label_ >= 0 && !Cell(row, label_).empty() ? Cell(row, label_) : key);
    }
    if (color_ >= 0 && !Cell(row, color_).empty()) return;
    COLORREF c = kPalette[index % std::size(kPalette)];
    b.frontBrush.lbColor = c;
    b.sideBrush.lbColor = RGB(GetRValue(c) * 3 / 4, GetGValue(c) * 3 / 4, GetBValue(c) * 3 / 4);
    (void)chart;
  }

  bool r_numeric() const { return position_ >= 0; }

  // A legend row fits when its entries, about 2 mm a character and 6 mm for the symbol and
  // the gap, are no wider than the chart.
  bool LegendFits(const KDXHDR& h) const {
    double mm = 0;
    for (const auto& t : series_texts_) mm += t.size() * 2.0 + 6;
    return mm <= h.widthMM;
  }

  // The same chart with one legend entry per series, each in its series' colour.
  std::unique_ptr<Chart> WithLegend(std::unique_ptr<Chart> bars) {
    const KDXHDR& from = bars->hdr();
    auto chart = std::make_unique<Chart>(from.barCount, static_cast<int16_t>(series_names_.size()));
    KDXHDR& h = chart->hdr();
    FARPTR keepBars = h.bars, keepLegends = h.legends;
    h = from;
    h.bars = keepBars, h.legends = keepLegends, h.legendCount = static_cast<int16_t>(series_names_.size());
    h.positions = 0, h.positionCount = 0;
    for (int16_t i = 0; i < from.barCount; ++i) chart->bar(i) = bars->bar(i);
    chart->labels = bars->labels;
    for (size_t s = 0; s < series_names_.size(); ++s) {
      KDXLEGEND& l = chart->legend(static_cast<int16_t>(s));
      CopyText(l.text, sizeof l.text, series_texts_[s].c_str());
      for (int16_t i = 0; i < from.barCount; ++i)
        if (Cell(static_cast<size_t>(i), series_) == series_names_[s]) {
          l.fillBrush = chart->bar(i).frontBrush;
          break;
        }
    }
    return chart;
  }

  std::string AxisText(size_t row, int column) const {
    std::string s = Cell(row, column);
    if (s.size() > kMaxDivisionLabel)
      Fail(row, Trim(header_[static_cast<size_t>(column)]),
           "text of " + std::to_string(s.size()) + " characters is longer than " + std::to_string(kMaxDivisionLabel));
    return s;
  }

  // The plot's lengths on a chart of the default size and margins (the legend strip left out).
  static double PlotWidthMm() { return 150 - 20 - 15; }
  static double PlotHeightMm() { return 60; }  // less the depth the projection takes

  // The digits after the point that divisions `step` apart need.
  static int Places(int64_t step, int decimals) {
    int places = std::max(decimals, 0);
    while (places > 0 && step % 10 == 0) step /= 10, --places;
    return places;
  }

  static void SetAxis(KDXAXIS& a, const AxisRange& r) {
    a.minimum = static_cast<int16_t>(r.minimum);
    a.maximum = static_cast<int16_t>(r.maximum);
    a.origin = a.minimum;
    a.majorStep = static_cast<int16_t>(std::min<int64_t>(r.majorStep, 32767));
    a.minorStep = static_cast<int16_t>(std::min<int64_t>(r.minorStep, 32767));
  }

  static void CopyText(char* out, size_t size, const char* text) {
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
  }

  // A value label in the data's units; a label too long for its field is left off rather than
  // shown as the scaled number.
  static void ValueLabel(char* out, int16_t value, int decimals, int16_t* flags, int16_t bit) {
    std::string s = FormatScaled(value, decimals);
    if (s.size() > 9) {
      *flags = static_cast<int16_t>(*flags & ~bit);
      out[0] = 0;
      return;
    }
    CopyText(out, 10, s.c_str());
  }

  std::string file_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> series_names_, series_texts_;
  int position_ = -1, category_ = -1, label_ = -1, low_ = -1, high_ = -1, open_ = -1, close_ = -1,
      description_ = -1, z_ = -1, color_ = -1, depth_ = -1, series_ = -1;
};

}  // namespace

std::vector<std::vector<std::string>> ParseDelimited(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"' && Trim(cell).empty()) {
      cell.clear();
      quoted = any = true;
    } else if (c == separator) {
      row.push_back(cell), cell.clear(), any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !cell.empty()) row.push_back(cell);
      rows.push_back(row);
      row.clear(), cell.clear(), any = false;
    } else {
      cell += c;
    }
  }
  if (any || !cell.empty()) row.push_back(cell), rows.push_back(row);
  return rows;
}

bool IsDataFile(const std::string& path) {
  auto ends = [&](const char* tail) {
    size_t k = std::strlen(tail);
    return path.size() >= k && Lower(path.substr(path.size() - k)) == tail;
  };
  return ends(".csv") || ends(".tsv");
}

std::unique_ptr<Chart> ChartFromData(const std::string& text, const std::string& fileName, char separator) {
  return Importer(fileName).Run(text, separator);
}

std::unique_ptr<Chart> LoadDataFile(const std::string& path) {
  std::string text;
  try {
    text = ReadInputFile(path, "data file");
  } catch (const FileError& e) {
    throw ChartFileError(e.what());
  }
  size_t slash = path.find_last_of('/');
  std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
  stem = stem.substr(0, stem.find_last_of('.'));
  auto chart = ChartFromData(text, path, Lower(path).ends_with(".tsv") ? '\t' : 0);
  KDXHDR& h = chart->hdr();
  std::strncpy(h.mainTitle.text, stem.c_str(), sizeof h.mainTitle.text - 1);
  return chart;
}

}  // namespace kdxfront
