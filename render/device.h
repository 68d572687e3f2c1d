// Device preparation and release around one drawing.
#pragma once

#include "model/info.h"

namespace kdx {

// PrepareDevice, a stage per step in this order, each 1 or 0 after its message. The first marks
// what a release may touch before anything is made, so it comes before every other stage.
int16_t CheckTarget(KDXINFO& info);          // the bar count
int16_t SaveTargetState(KDXINFO& info);      // SaveDC of the target
int16_t AllocateLayouts(KDXINFO& info);      // the layout array, its brushes none
int16_t NewPositionBlock(KDXINFO& info);     // the previous block freed, a new one for the host
int16_t SetDeviceResolution(KDXINFO& info);  // technology, chart size, resolution
int16_t MakeDrawingSurface(KDXINFO& info);   // the memory bitmap for displays and kept bitmaps
int16_t MeasureLabels(KDXINFO& info);        // label font metrics and widths
int16_t ClampViewAngles(KDXINFO& info);
int16_t MakeSineTable(KDXINFO& info);        // on first use
int16_t SetMargins(KDXINFO& info);           // the free margins
// Releases what a successful drawing made, the information block last.
int16_t ReleaseDevice(FARPTR infoBlock);
// After a failed stage: everything the call made so far, and the target's state restored. The
// position block stays with the header, holding the faces recorded up to the failure.
void ReleaseAfterFailure(FARPTR infoBlock);

}  // namespace kdx
