// The scales of the two axes computed, and the layout of every bar in chart units.
#pragma once

#include "model/info.h"
#include "model/scales.h"  // the layout's scales, for its callers too

namespace kdx {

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
