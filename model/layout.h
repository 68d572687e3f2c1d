// Scales of the two axes and the layout of every bar in chart units.
#pragma once

#include "model/info.h"

namespace kdx {

// The x of a value of the horizontal axis and the y of one of the vertical axis, chart units
// from the axes' origin, in 32 bits and in the 16 bits the layout keeps.
int32_t ScaleH32(const KDXINFO& info, int16_t value);
int32_t ScaleV32(const KDXINFO& info, int16_t value);
int16_t ScaleH(const KDXINFO& info, int16_t value);
int16_t ScaleV(const KDXINFO& info, int16_t value);

// A bar body's corner and extents before they are narrowed to 16 bits.
struct BodyExtent {
  int32_t x, y, width, height;
};
BodyExtent BodyOf(const KDXINFO& info, const KDXBAR& bar, int16_t barAxis);

// Checks the margins, then sets spanH, plotWidth, axisOriginX, spanV, plotHeight, axisOriginY.
int16_t ComputeScales(KDXINFO& info);
// Body and markers of one bar; leaves the fields of a marker the bar does not have alone.
void LayoutBar(const KDXINFO& info, const KDXBAR& bar, int16_t barAxis, KDXBARLAYOUT& layout);
// Checks bar values, lays out every bar, checks their extent, sets deepestBar and makes the
// brushes. The brush handles of every layout start as 0, so a release after any failure
// deletes nothing that was not made.
int16_t LayoutBars(KDXINFO& info);
// Both brushes of every bar; one that cannot be made stays 0 and its faces go unfilled.
void MakeBarBrushes(KDXINFO& info);
// Deletes the brushes that were made and clears their handles.
void DeleteBarBrushes(KDXINFO& info);

}  // namespace kdx
