// The one table of the WMF records the layer writes and plays: parameter words, how a call's
// arguments lie in them, and how a fixed record is played.
#include "win16/gdi/metafile.h"

#include "win16/gdi/record.h"

#include <algorithm>

namespace win16::gdi {
namespace {

// Looks up a WMF function number in a constant table and converts parameters between the order of
// the GDI call and the order stored in the record. When writing, the row from FindMetaRecord goes
// to MetaParams, whose result becomes the record's parameters. MetaArgs undoes that order and
// yields the argument array that a row's play function indexes. Rows with the Own layout have no
// play function, so the code that handles those records must lay out and play them itself.
DWORD Long(const int16_t* a) { return MAKELONG(static_cast<WORD>(a[0]), static_cast<WORD>(a[1])); }

using L = MetaLayout;

// Sorted by function number, for the binary search.
constexpr MetaRecordType kRecords[] = {
    {META_SAVEDC, 0, L::Own, nullptr},
    {META_CREATEPALETTE, 0, L::Own, nullptr},
    {META_SETBKMODE, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetBkMode(dc, a[0]); }},
    {META_SETMAPMODE, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetMapMode(dc, a[0]); }},
    {META_SETROP2, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetROP2(dc, a[0]); }},
    {META_SETPOLYFILLMODE, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetPolyFillMode(dc, a[0]); }},
    {META_SETSTRETCHBLTMODE, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetStretchBltMode(dc, a[0]); }},
    {META_RESTOREDC, 1, L::Own, nullptr},
    {META_PAINTREGION, 0, L::Own, nullptr},  // recorded as boxes, as the fill below
    {META_SELECTCLIPREGION, 1, L::Own, nullptr},
    {META_SELECTOBJECT, 1, L::Own, nullptr},
    {META_SETTEXTALIGN, 1, L::Reversed, [](HDC dc, const int16_t* a) { SetTextAlign(dc, static_cast<WORD>(a[0])); }},
    {META_DIBCREATEPATTERNBRUSH, 0, L::Own, nullptr},
    {META_DELETEOBJECT, 1, L::Own, nullptr},
    {META_CREATEPATTERNBRUSH, 0, L::Own, nullptr},
    {META_SETBKCOLOR, 2, L::DwordFirst, [](HDC dc, const int16_t* a) { SetBkColor(dc, Long(a)); }},
    {META_SETTEXTCOLOR, 2, L::DwordFirst, [](HDC dc, const int16_t* a) { SetTextColor(dc, Long(a)); }},
    {META_SETWINDOWORG, 2, L::Reversed, [](HDC dc, const int16_t* a) { SetWindowOrg(dc, a[0], a[1]); }},
    {META_SETWINDOWEXT, 2, L::Reversed, [](HDC dc, const int16_t* a) { SetWindowExt(dc, a[0], a[1]); }},
    {META_SETVIEWPORTORG, 2, L::Reversed, [](HDC dc, const int16_t* a) { SetViewportOrg(dc, a[0], a[1]); }},
    {META_SETVIEWPORTEXT, 2, L::Reversed, [](HDC dc, const int16_t* a) { SetViewportExt(dc, a[0], a[1]); }},
    {META_OFFSETWINDOWORG, 2, L::Reversed, [](HDC dc, const int16_t* a) { OffsetWindowOrg(dc, a[0], a[1]); }},
    {META_OFFSETVIEWPORTORG, 2, L::Reversed, [](HDC dc, const int16_t* a) { OffsetViewportOrg(dc, a[0], a[1]); }},
    {META_LINETO, 2, L::Reversed, [](HDC dc, const int16_t* a) { LineTo(dc, a[0], a[1]); }},
    {META_MOVETO, 2, L::Reversed, [](HDC dc, const int16_t* a) { MoveTo(dc, a[0], a[1]); }},
    {META_OFFSETCLIPRGN, 2, L::Reversed, [](HDC dc, const int16_t* a) { OffsetClipRgn(dc, a[0], a[1]); }},
    {META_FILLREGION, 0, L::Own, nullptr},
    {META_CREATEPENINDIRECT, 5, L::Own, nullptr},
    {META_CREATEFONTINDIRECT, 9, L::Own, nullptr},  // the face may be stored shorter than 32 bytes
    {META_CREATEBRUSHINDIRECT, 4, L::Own, nullptr},
    {META_POLYGON, 1, L::Own, nullptr},
    {META_POLYLINE, 1, L::Own, nullptr},
    {META_SCALEWINDOWEXT, 4, L::Reversed,
     [](HDC dc, const int16_t* a) { ScaleWindowExt(dc, a[0], a[1], a[2], a[3]); }},
    {META_SCALEVIEWPORTEXT, 4, L::Reversed,
     [](HDC dc, const int16_t* a) { ScaleViewportExt(dc, a[0], a[1], a[2], a[3]); }},
    {META_EXCLUDECLIPRECT, 4, L::Reversed,
     [](HDC dc, const int16_t* a) { ExcludeClipRect(dc, a[0], a[1], a[2], a[3]); }},
    {META_INTERSECTCLIPRECT, 4, L::Reversed,
     [](HDC dc, const int16_t* a) { IntersectClipRect(dc, a[0], a[1], a[2], a[3]); }},
    {META_ELLIPSE, 4, L::Reversed, [](HDC dc, const int16_t* a) { Ellipse(dc, a[0], a[1], a[2], a[3]); }},
    {META_RECTANGLE, 4, L::Reversed, [](HDC dc, const int16_t* a) { Rectangle(dc, a[0], a[1], a[2], a[3]); }},
    {META_SETPIXEL, 4, L::DwordFirst, [](HDC dc, const int16_t* a) { SetPixel(dc, a[0], a[1], Long(a + 2)); }},
    {META_TEXTOUT, 1, L::Own, nullptr},
    {META_POLYPOLYGON, 1, L::Own, nullptr},
    {META_PATBLT, 6, L::DwordFirst, [](HDC dc, const int16_t* a) { PatBlt(dc, a[0], a[1], a[2], a[3], Long(a + 4)); }},
    {META_CREATEREGION, kMetaRegionHeaderWords, L::Own, nullptr},
    {META_BITBLT, 0, L::Own, nullptr},  // recorded as META_PATBLT when the source takes no part
    {META_EXTTEXTOUT, 4, L::Own, nullptr},
    {META_STRETCHBLT, 0, L::Own, nullptr},
};

// A new row must go in at its numeric place or the build stops here. Equal neighbours still pass,
// so keeping function numbers unique is up to whoever edits the table.
static_assert(std::is_sorted(std::begin(kRecords), std::end(kRecords),
                             [](const MetaRecordType& a, const MetaRecordType& b) { return a.function < b.function; }));
// Testing a row for Own is the same as testing it for a null play function. An array of
// kMetaMaxArgs holds the arguments of every other row. For Own rows the word count need not be the
// whole length: META_POLYGON has 1, yet its points follow.
static_assert(std::all_of(std::begin(kRecords), std::end(kRecords), [](const MetaRecordType& t) {
  return (t.layout == MetaLayout::Own) == (t.play == nullptr) && t.words <= kMetaRegionHeaderWords &&
         (t.layout == MetaLayout::Own || t.words <= kMetaMaxArgs);
}));

}  // namespace

// Returns null for a number without a row, and Record then drops the call. EmitPatBlt dereferences
// the result untested, so the META_PATBLT row has to stay.
const MetaRecordType* FindMetaRecord(WORD function) {
  const MetaRecordType* end = std::end(kRecords);
  // For a number that has no row this stops at the next larger one, or at the end.
  const MetaRecordType* at = std::lower_bound(std::begin(kRecords), end, function,
                                              [](const MetaRecordType& t, WORD f) { return t.function < f; });
  // The end test comes first because the end pointer must not be read.
  return at != end && at->function == function ? at : nullptr;
}

// The span views the static table itself, so it stays valid and nothing is copied.
std::span<const MetaRecordType> MetaRecordTypes() { return kRecords; }

// Windows stores a call's arguments last to first; a DWORD argument, always the last, comes first
// with its low word first.
std::vector<WORD> MetaParams(const MetaRecordType& type, const int16_t* args) {
  std::vector<WORD> params;
  params.reserve(type.words);
  // Counts the leading arguments that are stored last to first.
  size_t reversed = type.words;
  if (type.layout == MetaLayout::DwordFirst) {
    // The pair already lies low word first in args, so it is copied without a swap. A DwordFirst
    // row needs at least two words, or these indexes wrap.
    params.push_back(static_cast<WORD>(args[type.words - 2]));
    params.push_back(static_cast<WORD>(args[type.words - 1]));
    reversed -= 2;
  }
  // PatBlt's x, y, width, height, rop low, rop high become rop low, rop high, height, width, y, x.
  // For SetBkColor nothing is left to reverse and the loop does not run.
  for (size_t i = reversed; i-- > 0;) params.push_back(static_cast<WORD>(args[i]));
  return params;
}

// Both arrays must hold type.words entries and must not overlap; no length is checked here, so the
// caller has to compare the record's size first.
void MetaArgs(const MetaRecordType& type, const WORD* params, int16_t* args) {
  size_t reversed = type.words, at = 0;
  if (type.layout == MetaLayout::DwordFirst) {
    args[type.words - 2] = static_cast<int16_t>(params[0]);
    args[type.words - 1] = static_cast<int16_t>(params[1]);
    reversed -= 2;
    at = 2;
  }
  // For SetPixel the stored words are colour low, colour high, y, x: the colour went to args[2]
  // and args[3], then params[2] fills args[1] and params[3] fills args[0].
  for (size_t i = reversed; i-- > 0;) args[i] = static_cast<int16_t>(params[at++]);
}

}  // namespace win16::gdi
