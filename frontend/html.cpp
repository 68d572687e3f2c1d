// The chart as a page for a browser: the picture, an element for each bar over it, the values in
// words and in a table, and a script that finds the bar under a point as LOCATEKDX finds it.
#include "frontend/html.h"

#include "frontend/labels.h"
#include "frontend/text.h"

#include "win16_layer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <map>
#include <vector>

namespace kdxfront {
namespace {

// A record's text field may fill its whole array without a terminator, so the scan stops at `size`
// and never reads into the next field.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Windows-1252 bytes of the records as UTF-8, the page's encoding, without control codes.
std::string Utf8(const std::string& text) {
  // The filter runs on the raw bytes, before conversion. `c` is unsigned so that bytes from 0x80
  // up, the accented letters of the code page, pass the test; as a signed char they would be
  // negative and vanish. Line breaks go too, which keeps a label or table cell on one line.
  std::string kept;
  for (unsigned char c : text)
    if (c >= 0x20 || c == '\t') kept += static_cast<char>(c);
  return FromCodePage(kept);
}

// Covers element text and attributes in double quotes; single quotes pass unchanged, so no
// attribute of the page may be quoted with them. Working byte by byte is sound for UTF-8, because
// a multi-byte character has no byte below 0x80.
std::string Escape(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JSON string that may stand inside a <script> element: no "</script" can close it early.
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A COLORREF keeps red in its lowest byte, the reverse of the web's order, so the parts are taken
// out one at a time: RGB(255, 128, 0) becomes "#ff8000". Seven characters and the terminator fill
// the buffer exactly.
std::string Color(COLORREF c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return buffer;
}

// The value axis is the vertical one when bars stand along the horizontal axis.
int ValueAxis(const KDXHDR& h) { return h.barAxis == 0 ? 1 : 0; }

// The record holds scaled integers and the axis's label data holds the decimals: with one decimal,
// the field 255 reads "25.5".
std::string Value(const Chart& chart, int axis, int16_t v) {
  const AxisLabels& a = chart.labels.axis[axis];
  return FormatScaled(v, a.decimals);
}

// Where a bar stands in the data's units: its centre along the position axis when its width is
// in that axis's units (as charts made from data have it), else its position. Named by the
// division label at that centre, or by the slot of evenly spaced labels it stands in (categories).
std::string Position(const Chart& chart, const KDXBAR& b) {
  // Axis 0 is the horizontal one and axis 1 the vertical, so the position axis is whichever one
  // the values do not use.
  const AxisLabels& a = chart.labels.axis[1 - ValueAxis(chart.hdr())];
  // A negative width is in the axis's units: position 12 with width -6 has its centre at 12 + 3 =
  // 15. The sum is made in 32 bits because it can pass the 16-bit range; the clamps below bring it
  // back to the type of the label keys.
  const int32_t centre = b.position + (b.width < 0 ? -int32_t(b.width) / 2 : 0);
  auto text = a.texts.find(static_cast<int16_t>(std::clamp<int32_t>(centre, -32768, 32767)));
  // No label sits exactly on the centre. With two labels or more the spacing is known, and the
  // labels may be names of slots rather than of points.
  if (text == a.texts.end() && a.texts.size() >= 2) {
    const int32_t step = int32_t(std::next(a.texts.begin())->first) - a.texts.begin()->first;
    // One gap that differs from the first is enough to rule slots out; the labels then mark single
    // places, and borrowing a neighbour's name would misplace the bar.
    bool even = step > 0;
    for (auto it = a.texts.begin(); even && std::next(it) != a.texts.end(); ++it)
      even = int32_t(std::next(it)->first) - it->first == step;
    // upper_bound finds the first label beyond the centre, so the one before it opens the slot.
    // With labels at 0, 10 and 20, a centre of 15 finds 20 and takes the name at 10. The last slot
    // ends one step after its label, and a centre before the first label has no slot.
    auto above = a.texts.upper_bound(static_cast<int16_t>(std::clamp<int32_t>(centre, -32768, 32767)));
    if (even && above != a.texts.begin() && centre < int32_t(std::prev(above)->first) + step) text = std::prev(above);
  }
  // A label that exists but is empty names nothing, so the bar falls back to its number.
  if (text != a.texts.end() && !text->second.empty()) return Utf8(text->second);
  return FormatScaled(centre, a.decimals);
}

// One bar's values as UTF-8 text, not yet escaped: each user applies Escape or JsonString as its
// place in the page requires. An empty `open` or `close` means the bar has no such mark.
struct BarRow {
  std::string position, low, high, open, close, description;
};

// `i` must lie in 0..barCount-1. A mark counts as present when its length is above zero, whatever
// its value field holds; its text otherwise stays empty, which BarValues leaves out and the table
// shows as a blank cell.
BarRow RowOf(const Chart& chart, int16_t i) {
  const KDXBAR& b = chart.bar(i);
  const int axis = ValueAxis(chart.hdr());
  BarRow r;
  r.position = Position(chart, b);
  r.low = Value(chart, axis, b.low);
  r.high = Value(chart, axis, b.high);
  if (b.openLength > 0) r.open = Value(chart, axis, b.open);
  if (b.closeLength > 0) r.close = Value(chart, axis, b.close);
  r.description = Utf8(Text(b.description, sizeof b.description));
  return r;
}

// The header stores a far pointer, which must be resolved before it can be read as an array. Null
// stands for a chart with no position block or an empty one, and the caller has to test for it.
const KDXPOS* Entries(const KDXHDR& h) {
  if (!h.positions || h.positionCount <= 0) return nullptr;
  return win16::ResolveFar<const KDXPOS>(h.positions, static_cast<DWORD>(h.positionCount));
}

// Each bar's faces as one outline, for its focus and selection marks.
std::map<int16_t, std::string> BarOutlines(const KDXHDR& h, const HitMapFrame& frame) {
  // Keyed by bar number, so iteration, and with it the tab order of the page's elements, follows
  // the bars and not the order in which their faces were drawn.
  std::map<int16_t, std::string> outlines;
  const KDXPOS* entries = Entries(h);
  for (int i = 0; entries && i < h.positionCount; ++i) {
    const KDXPOS& e = entries[i];
    const int16_t bar = e.id;  // a packed field is copied, never bound to a reference
    // An id outside the chart's bars has no record to read values from, so its entry gets no
    // element.
    if (bar < 0 || bar >= h.barCount) continue;
    // Several entries may share a bar. Each appends a closed subpath to the same string, so one
    // path element marks all the faces.
    std::string& d = outlines[bar];
    auto point = [&](int x, int y) {
      // Entries are relative to the chart's corner, and the origin moves them onto the canvas. It
      // has to be added here because the group holding the bars has no transform, unlike the
      // picture's group.
      d += std::to_string(x + frame.originX) + " " + std::to_string(y + frame.originY) + " ";
    };
    // Points lie in `geometry` as x, y pairs; the limit of four keeps the highest index read at 7.
    // In SVG path data, the pairs that follow the first one after M are lines.
    if (e.shape == KDXPOS_POLYGON && e.pointCount >= 1 && e.pointCount <= 4) {
      d += "M";
      for (int k = 0; k < e.pointCount; ++k) point(e.geometry[2 * k], e.geometry[2 * k + 1]);
      d += "z";
    } else if (e.shape == KDXPOS_RECTANGLE || e.shape == KDXPOS_ELLIPSE) {
      // The four corners in order round the box: 10, 20, 30, 40 at origin 0 gives "M10 20 30 20 30
      // 40 10 40 z". An ellipse is marked by its bounding box.
      d += "M";
      point(e.geometry[0], e.geometry[1]);
      point(e.geometry[2], e.geometry[1]);
      point(e.geometry[2], e.geometry[3]);
      point(e.geometry[0], e.geometry[3]);
      d += "z";
    }
  }
  return outlines;
}

// The SVG file as an element of the page: without its XML declaration.
std::string InlineSvg(const std::string& svg) {
  // An XML declaration is not allowed in the middle of an HTML page, so everything before the root
  // element is cut. Text with no root element comes back as it was.
  size_t start = svg.find("<svg");
  return start == std::string::npos ? svg : svg.substr(start);
}

// The figure is positioned so that the tip's left and top count from the chart's corner. The tip
// takes no pointer events; otherwise it could come under the pointer and make the picture report a
// leave. The focus rule has the same specificity as the selection rule and wins by standing after
// it. The table is clipped to one pixel instead of set to display:none, which would hide it from
// screen readers too.
const char* kStyle = R"css(
body{margin:0;background:#fff;color:#111;font:14px/1.4 "Liberation Sans",Arial,sans-serif}
#kdx-chart{position:relative;margin:0;width:max-content;line-height:0}
#kdx-picture{display:block}
.kdx-bar{outline:none}
.kdx-bar path{fill:transparent;stroke:none;pointer-events:none}
.kdx-bar.kdx-selected path{stroke:#fff;stroke-width:2;stroke-dasharray:5 3}
.kdx-bar:focus path{fill:rgba(255,235,59,.35);stroke:#ffeb3b;stroke-width:3;stroke-dasharray:none}
#kdx-tip{position:absolute;z-index:1;display:none;pointer-events:none;white-space:pre;line-height:1.35;
  background:#ffffe6;color:#000;border:1px solid #555;padding:4px 7px;font-size:13px;box-shadow:2px 2px 4px rgba(0,0,0,.3)}
#kdx-info{padding:6px 10px}
.kdx-hidden{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
)css";

// Hit testing as the layer's polygon regions make it: on row y, each edge that spans the row
// crosses it at the first pixel at or right of the edge, ceil(x0 + (y - y0) dx / dy); the pixels
// from one crossing up to the next are inside, every other pair (even-odd filling). The face
// drawn last under a point wins, as LOCATEKDX searches the block from its end.
const char* kScript = R"js(
(function () {
  'use strict';
  var map = JSON.parse(document.getElementById('kdx-hit-map').textContent);
  var bars = JSON.parse(document.getElementById('kdx-bar-values').textContent);
  var svg = document.getElementById('kdx-picture');
  var tip = document.getElementById('kdx-tip');
  var index = document.getElementById('kdx-index');
  var status = document.getElementById('kdx-status');
  var elements = Array.prototype.slice.call(document.querySelectorAll('.kdx-bar'));
  var selected = null;

  function ceilDiv(n, d) {
    var q = Math.floor(n / d);
    while (q * d < n) q += 1;
    while ((q - 1) * d >= n) q -= 1;
    return q;
  }
  function inPolygon(points, x, y) {
    var xs = [], n = points.length;
    for (var i = 0; i < n; i++) {
      var a = points[i], b = points[(i + 1) % n];
      if (a[1] === b[1]) continue;
      if (a[1] > b[1]) { var t = a; a = b; b = t; }
      if (y < a[1] || y >= b[1]) continue;
      var dy = b[1] - a[1];
      xs.push(ceilDiv(a[0] * dy + (y - a[1]) * (b[0] - a[0]), dy));
    }
    xs.sort(function (u, v) { return u - v; });
    for (var k = 0; k + 1 < xs.length; k += 2) if (x >= xs[k] && x < xs[k + 1]) return true;
    return false;
  }
  function inEntry(e, x, y) {
    if (e.shape === 'polygon') return inPolygon(e.points, x, y);
    var b = e.box;
    if (e.shape === 'rectangle') return x >= b[0] && x < b[2] && y >= b[1] && y < b[3];
    // Ellipses are part of the format, never drawn by the library: tested by their centres.
    var rx = (b[2] - b[0]) / 2, ry = (b[3] - b[1]) / 2;
    if (rx <= 0 || ry <= 0) return false;
    var dx = (x + 0.5 - b[0] - rx) / rx, dy = (y + 0.5 - b[1] - ry) / ry;
    return dx * dx + dy * dy <= 1;
  }
  function locate(x, y) {
    for (var i = map.entries.length - 1; i >= 0; i--) if (inEntry(map.entries[i], x, y)) return map.entries[i].bar;
    return -1;
  }
  window.kdxLocate = locate;

  // The pixel of the picture under a pointer.
  function pixelOf(event) {
    var r = svg.getBoundingClientRect();
    return [Math.floor((event.clientX - r.left) * map.width / r.width),
            Math.floor((event.clientY - r.top) * map.height / r.height)];
  }
  function elementOf(bar) { return document.getElementById('kdx-bar-' + bar); }
  function showTip(bar, left, top) {
    tip.textContent = 'Bar ' + bar + '\n' + bars[bar].text;
    tip.dataset.bar = String(bar);
    tip.style.display = 'block';
    var chart = svg.getBoundingClientRect();
    tip.style.left = Math.max(0, Math.min(left, chart.width - tip.offsetWidth)) + 'px';
    tip.style.top = Math.max(0, top) + 'px';
  }
  function hideTip() {
    tip.style.display = 'none';
    tip.dataset.bar = '-1';
  }
  function select(bar) {
    if (selected) selected.classList.remove('kdx-selected');
    selected = bar >= 0 ? elementOf(bar) : null;
    if (selected) selected.classList.add('kdx-selected');
    index.textContent = String(bar);
    status.textContent = bar >= 0 ? 'Bar ' + bar + ' selected: ' + bars[bar].text : 'No bar there.';
  }
  function tipBeside(element) {
    var box = element.getBoundingClientRect(), chart = svg.getBoundingClientRect();
    showTip(Number(element.dataset.bar), box.right - chart.left + 6, box.top - chart.top);
  }

  svg.addEventListener('pointermove', function (event) {
    var p = pixelOf(event), bar = locate(p[0], p[1]);
    if (bar < 0) hideTip(); else showTip(bar, p[0] + 14, p[1] + 16);
  });
  svg.addEventListener('pointerleave', hideTip);
  svg.addEventListener('click', function (event) {
    var p = pixelOf(event);
    select(locate(p[0], p[1]));
  });
  elements.forEach(function (element, at) {
    element.addEventListener('focus', function () { tipBeside(element); });
    element.addEventListener('blur', hideTip);
    element.addEventListener('keydown', function (event) {
      var next = null;
      if (event.key === 'ArrowRight' || event.key === 'ArrowDown') next = elements[Math.min(at + 1, elements.length - 1)];
      else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') next = elements[Math.max(at - 1, 0)];
      else if (event.key === 'Home') next = elements[0];
      else if (event.key === 'End') next = elements[elements.length - 1];
      else if (event.key === 'Enter' || event.key === ' ') {
        select(Number(element.dataset.bar));
        event.preventDefault();
        return;
      } else {
        return;
      }
      event.preventDefault();
      next.focus();
    });
  });
})();
)js";

}  // namespace

// The same sentence serves the element's label, its title, the tip and the status line. It is
// plain UTF-8, so callers escape it themselves.
std::string BarValues(const Chart& chart, int16_t bar) {
  BarRow r = RowOf(chart, bar);
  std::string text = "position " + r.position + ", low " + r.low + ", high " + r.high;
  if (!r.open.empty()) text += ", open " + r.open;
  if (!r.close.empty()) text += ", close " + r.close;
  if (!r.description.empty()) text += ": " + r.description;
  return text;
}

std::string ChartDescription(const Chart& chart) {
  const KDXHDR& h = chart.hdr();
  std::string main = Utf8(Text(h.mainTitle.text, sizeof h.mainTitle.text));
  std::string sub = Utf8(Text(h.subTitle.text, sizeof h.subTitle.text));
  std::string text = main.empty() ? "A chart" : main;
  if (!sub.empty()) text += " (" + sub + ")";
  text += ": " + std::to_string(h.barCount) + (h.barCount == 1 ? " bar" : " bars");
  // Bar 0 seeds the range, so a chart without bars must skip this block.
  if (h.barCount > 0) {
    int16_t low = chart.bar(0).low, high = chart.bar(0).high;
    // The raw fields are compared, which is valid because they share one scale; only the two
    // results are formatted.
    for (int16_t i = 1; i < h.barCount; ++i) {
      low = std::min(low, chart.bar(i).low);
      high = std::max(high, chart.bar(i).high);
    }
    const int axis = ValueAxis(h);
    text += ", values from " + Value(chart, axis, low) + " to " + Value(chart, axis, high);
  }
  // The same choice as ValueAxis makes, applied to the header's records: with barAxis 0 the bars
  // stand along the horizontal axis and their values run up the vertical one.
  const KDXAXIS& values = h.barAxis == 0 ? h.axisV : h.axisH;
  const KDXAXIS& positions = h.barAxis == 0 ? h.axisH : h.axisV;
  std::string valueTitle = Utf8(Text(values.title, sizeof values.title));
  std::string positionTitle = Utf8(Text(positions.title, sizeof positions.title));
  if (!valueTitle.empty()) text += " (" + valueTitle + ")";
  if (!positionTitle.empty()) text += ", by " + positionTitle;
  return text + ".";
}

std::string WithDescription(const std::string& svg, const Chart& chart) {
  const std::string desc = "<desc>" + Escape(ChartDescription(chart)) + "</desc>\n";
  // The searched text is nine characters with its newline, hence the 9 below: the description goes
  // on the line after the title.
  size_t title = svg.find("</title>\n");
  if (title != std::string::npos) return svg.substr(0, title + 9) + desc + svg.substr(title + 9);
  // Without a title, the description becomes the first child of the root, just after the two
  // characters ">\n" that end its opening tag. A picture with neither form is returned unchanged,
  // without a description.
  size_t open = svg.find("<svg");
  size_t end = open == std::string::npos ? std::string::npos : svg.find(">\n", open);
  if (end == std::string::npos) return svg;
  return svg.substr(0, end + 2) + desc + svg.substr(end + 2);
}

std::string HtmlPage(const Chart& chart, const std::string& svg, const HitMapFrame& frame, COLORREF background) {
  const KDXHDR& h = chart.hdr();
  std::string main = Utf8(Text(h.mainTitle.text, sizeof h.mainTitle.text));
  const std::string title = main.empty() ? "Chart" : main;
  const std::string description = ChartDescription(chart);
  const std::string w = std::to_string(frame.width), hgt = std::to_string(frame.height);
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title) +
                     "</title>\n<meta name=\"description\" content=\"" + Escape(description) + "\">\n<style>" + kStyle +
                     "</style>\n</head>\n<body>\n";
  page += "<figure id=\"kdx-chart\">\n<svg id=\"kdx-picture\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
          "\" height=\"" + hgt + "\" viewBox=\"0 0 " + w + " " + hgt +
          "\" role=\"group\" aria-labelledby=\"kdx-title\" aria-describedby=\"kdx-desc\">\n<title id=\"kdx-title\">" +
          Escape(title) + "</title>\n<desc id=\"kdx-desc\">" + Escape(description) + "</desc>\n";
  // SVG paints in document order, so the background must come before the picture.
  page += "<rect width=\"" + w + "\" height=\"" + hgt + "\" fill=\"" + Color(background) + "\"/>\n";
  // The picture, at the chart's corner on the canvas; hidden from readers, who get the bars.
  page += "<g transform=\"translate(" + std::to_string(frame.originX) + " " + std::to_string(frame.originY) +
          ")\" aria-hidden=\"true\">\n" + InlineSvg(svg) + "</g>\n";
  // This group follows the picture so that the focus and selection outlines lie on top of it.
  page += "<g id=\"kdx-bars\">\n";
  // Bars without a position entry get no element here, though they still have their row in the
  // table and their place in the values array. The id is the one the script's elementOf builds
  // from a bar number.
  for (const auto& [bar, d] : BarOutlines(h, frame)) {
    const std::string label = "Bar " + std::to_string(bar) + ": " + Escape(BarValues(chart, bar));
    page += "<g class=\"kdx-bar\" id=\"kdx-bar-" + std::to_string(bar) + "\" data-bar=\"" + std::to_string(bar) +
            "\" tabindex=\"0\" role=\"img\" aria-label=\"" + label + "\"><title>" + label + "</title><path d=\"" + d +
            "\"/></g>\n";
  }
  page += "</g>\n</svg>\n<div id=\"kdx-tip\" role=\"tooltip\" data-bar=\"-1\"></div>\n</figure>\n";
  page += "<div id=\"kdx-info\" aria-live=\"polite\">Selected bar: <output id=\"kdx-index\">-1</output> "
          "<span id=\"kdx-status\">Point at a bar for its values; click or press Enter to select it.</span></div>\n";
  // The values for readers who cannot see the picture.
  page += "<table id=\"kdx-values\" class=\"kdx-hidden\">\n<caption>" + Escape(description) +
          "</caption>\n<thead><tr><th scope=\"col\">Bar</th><th scope=\"col\">Position</th><th scope=\"col\">Low</th>"
          "<th scope=\"col\">High</th><th scope=\"col\">Open</th><th scope=\"col\">Close</th>"
          "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n";
  // The script reads this array as bars[bar], so it needs an object for each bar in number order,
  // including bars that have no position entry.
  std::string values = "[";
  for (int16_t i = 0; i < h.barCount; ++i) {
    BarRow r = RowOf(chart, i);
    page += "<tr><th scope=\"row\">" + std::to_string(i) + "</th><td>" + Escape(r.position) + "</td><td>" + r.low +
            "</td><td>" + r.high + "</td><td>" + r.open + "</td><td>" + r.close + "</td><td>" + Escape(r.description) +
            "</td></tr>\n";
    values += std::string(i ? "," : "") + "\n{\"position\":" + JsonString(r.position) + ",\"low\":" + JsonString(r.low) +
              ",\"high\":" + JsonString(r.high) + ",\"open\":" + JsonString(r.open) + ",\"close\":" +
              JsonString(r.close) + ",\"description\":" + JsonString(r.description) + ",\"text\":" +
              JsonString(BarValues(chart, i)) + "}";
  }
  page += "</tbody>\n</table>\n";
  // Both data blocks must come before the script below, which looks them up by id and parses them
  // as soon as it runs.
  page += "<script type=\"application/json\" id=\"kdx-bar-values\">" + values + "]</script>\n";
  page += "<script type=\"application/json\" id=\"kdx-hit-map\">" + HitMapJson(h, frame) + "</script>\n";
  // The std::string is needed because two C string pointers cannot be added.
  page += std::string("<script>") + kScript + "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace kdxfront
