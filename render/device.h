// Device preparation and release around one drawing.
#pragma once

#include "model/info.h"

namespace kdx {

int16_t PrepareDevice(KDXINFO& info);
// Releases what a successful drawing made, the information block last.
int16_t ReleaseDevice(FARPTR infoBlock);
// After a failed stage: everything the call made so far, and the target's state restored. The
// position block stays with the header, holding the faces recorded up to the failure.
void ReleaseAfterFailure(FARPTR infoBlock);

}  // namespace kdx
