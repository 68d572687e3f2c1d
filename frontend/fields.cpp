// Field tables of the chart records and their readable dump.
#include "frontend/fields.h"

#include "frontend/text.h"

#include "frontend/colors.h"

#include <cstdio>
#include <cstring>

namespace kdxfront {
namespace {

// Turns a chart's C records into indented text by walking tables that give a member's name,
// offset, kind and size. The macro builds an entry from one member name, so offsets and sizes
// follow the structs when these change. An accessor hands a table out as a span; the caller passes
// it with a record to DescribeRecord, which reads the bytes at each offset by kind and calls
// itself for nested titles and axes. Nothing checks that span and record belong together, so the
// caller must pair them.
#define F(T, name, kind) Field{#name, offsetof(T, name), FieldKind::kind, sizeof(T::name), sizeof(#name) - 1}

// Offsets count from the start of a KDXTITLE, so one table serves a title wherever it lies in a
// header. An entry of kind Title here would make the dump recurse without end.
const Field kTitle[] = {
    F(KDXTITLE, text, Text), F(KDXTITLE, x, Int), F(KDXTITLE, y, Int), F(KDXTITLE, textColor, Color),
    F(KDXTITLE, hasBackground, Int), F(KDXTITLE, backColor, Color), F(KDXTITLE, font, Handle),
};

const Field kAxis[] = {
    F(KDXAXIS, showLine, Int), F(KDXAXIS, origin, Int), F(KDXAXIS, maximum, Int), F(KDXAXIS, minimum, Int),
    F(KDXAXIS, lineColor, Color), F(KDXAXIS, depth, Int), F(KDXAXIS, majorStep, Int),
    F(KDXAXIS, minorStep, Int), F(KDXAXIS, majorMarkerLength, Int), F(KDXAXIS, minorMarkerLength, Int),
    F(KDXAXIS, majorMarkerColor, Color), F(KDXAXIS, minorMarkerColor, Color), F(KDXAXIS, printValues, Int),
    F(KDXAXIS, title, Text), F(KDXAXIS, titleX, Int), F(KDXAXIS, titleY, Int), F(KDXAXIS, titleColor, Color),
    F(KDXAXIS, titleFont, Handle),
};

// Table order is dump order. The kind must fit the member's width, which the compiler does not
// check: Int reads 16 bits, Handle a WORD, Color and FarPtr a DWORD.
const Field kHeader[] = {
    F(KDXHDR, hdc, Handle), F(KDXHDR, reserved, Int), F(KDXHDR, copyToTarget, Int),
    F(KDXHDR, keepBitmap, Int), F(KDXHDR, hBitmap, Handle), F(KDXHDR, useLogPixels, Int),
    F(KDXHDR, originX, Int), F(KDXHDR, originY, Int), F(KDXHDR, widthMM, Int), F(KDXHDR, heightMM, Int),
    F(KDXHDR, barAxis, Int), F(KDXHDR, viewAngleH, Int), F(KDXHDR, viewAngleV, Int),
    F(KDXHDR, marginLeft, Int), F(KDXHDR, marginRight, Int), F(KDXHDR, marginTop, Int),
    F(KDXHDR, marginBottom, Int), F(KDXHDR, clearBackground, Int), F(KDXHDR, chartBackColor, Color),
    F(KDXHDR, barBackColor, Color), F(KDXHDR, labelPointSize, Int), F(KDXHDR, fontName, Text),
    F(KDXHDR, mainTitle, Title), F(KDXHDR, subTitle, Title), F(KDXHDR, axisH, Axis), F(KDXHDR, axisV, Axis),
    F(KDXHDR, labelCallback, FarPtr), F(KDXHDR, barCount, Int), F(KDXHDR, bars, FarPtr),
    F(KDXHDR, legendPlace, Int), F(KDXHDR, legendX, Int), F(KDXHDR, legendY, Int),
    F(KDXHDR, legendBoxColor, Color), F(KDXHDR, legendCount, Int), F(KDXHDR, legends, FarPtr),
    F(KDXHDR, positions, FarPtr), F(KDXHDR, positionCount, Int),
};

const Field kBar[] = {
    F(KDXBAR, position, Int), F(KDXBAR, low, Int), F(KDXBAR, high, Int), F(KDXBAR, open, Int),
    F(KDXBAR, close, Int), F(KDXBAR, z, Int), F(KDXBAR, openLength, Int), F(KDXBAR, closeLength, Int),
    F(KDXBAR, openWidth, Int), F(KDXBAR, closeWidth, Int), F(KDXBAR, frontBrush, Brush),
    F(KDXBAR, sideBrush, Brush), F(KDXBAR, outlineColor, Color), F(KDXBAR, solid, Int),
    F(KDXBAR, shadow, Int), F(KDXBAR, width, Int), F(KDXBAR, depth, Int), F(KDXBAR, description, Text),
    F(KDXBAR, descPlace, Int), F(KDXBAR, descTextColor, Color), F(KDXBAR, useDescBox, Int),
    F(KDXBAR, descBackColor, Color), F(KDXBAR, labelFlags, Int), F(KDXBAR, lowLabel, Text),
    F(KDXBAR, highLabel, Text), F(KDXBAR, openLabel, Text), F(KDXBAR, closeLabel, Text),
    F(KDXBAR, labelTextColor, Color),
};

const Field kLegend[] = {
    F(KDXLEGEND, text, Text), F(KDXLEGEND, outlineColor, Color), F(KDXLEGEND, fillBrush, Brush),
};

#undef F

template <class T>
T Read(const void* record, size_t offset) {
  T v;
  // Copying the bytes works at any offset, aligned or not, where a cast pointer would need an
  // aligned T.
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

std::string Hex(DWORD v, int digits) {
  char buf[16];
  // The digit count is a minimum padded with zeros: 0x1A with 4 digits gives 0x001A. Even eight
  // digits with prefix and NUL fit the buffer.
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// A text is read up to its NUL, never past its array, and shown as UTF-8.
std::string Text(const void* record, const Field& f) {
  const char* s = static_cast<const char*>(record) + f.offset;
  return FromCodePage(std::string_view(s, strnlen(s, f.size)));
}

}  // namespace

// The spans view constant tables that live as long as the program, so callers may keep them.
std::span<const Field> HeaderFields() { return kHeader; }
std::span<const Field> TitleFields() { return kTitle; }
std::span<const Field> AxisFields() { return kAxis; }
std::span<const Field> BarFields() { return kBar; }
std::span<const Field> LegendFields() { return kLegend; }

std::string DescribeRecord(const void* record, std::span<const Field> fields, int indent) {
  // The indent must not be negative, since the cast would turn it into a huge length.
  std::string out, pad(static_cast<size_t>(indent), ' ');
  for (const Field& f : fields) {
    out += pad + f.name + ":";
    // There is no default case: a new kind needs its own branch, which must also end the line.
    switch (f.kind) {
      case FieldKind::Int: out += " " + std::to_string(Read<int16_t>(record, f.offset)) + "\n"; break;
      case FieldKind::Handle: out += " " + Hex(Read<WORD>(record, f.offset), 4) + "\n"; break;
      case FieldKind::Color: out += " " + FormatColor(Read<DWORD>(record, f.offset)) + "\n"; break;
      case FieldKind::FarPtr: {
        DWORD p = Read<DWORD>(record, f.offset);
        // The offset's own 0x is cut off, so 0x12340010 prints as 0x1234:0010.
        out += p ? " " + Hex(SELECTOROF(p), 4) + ":" + Hex(OFFSETOF(p), 4).substr(2) + "\n" : " null\n";
        break;
      }
      case FieldKind::Text: out += " \"" + Text(record, f) + "\"\n"; break;
      case FieldKind::Brush: {
        LOGBRUSH b = Read<LOGBRUSH>(record, f.offset);
        out += " style " + std::to_string(b.lbStyle) + ", color " + FormatColor(b.lbColor) + ", hatch " +
               std::to_string(b.lbHatch) + "\n";
        break;
      }
      case FieldKind::Title:
        // The nested record starts at the field's offset, and its lines go two spaces deeper under
        // the bare name.
        out += "\n" + DescribeRecord(static_cast<const char*>(record) + f.offset, kTitle, indent + 2);
        break;
      case FieldKind::Axis:
        out += "\n" + DescribeRecord(static_cast<const char*>(record) + f.offset, kAxis, indent + 2);
        break;
    }
  }
  return out;
}

}  // namespace kdxfront
