// KDX's module-level state: what one load of the library keeps between calls.
#pragma once

#include "win16.h"

namespace kdx {

// Set by LibMain; loads dialog templates and binds procedure instances.
extern HINSTANCE kdxInstance;
// Cleared by LibMain; the first drawing fills sineTable (sin(i degrees) * 4096, i = 0..360).
extern int16_t sineTableReady;
extern int16_t sineTable[361];

// Cleared by LibMain; label drawing fills it: the character set and pitch that the first font of
// a face enumerates on a device of this resolution, so a chart enumerates each face once.
struct KDXFACEMETRICS {
  char faceName[LF_FACESIZE];
  int16_t logPixelsX, logPixelsY;
  BYTE charSet, pitchAndFamily;
};
constexpr int16_t kFaceMetricsSlots = 8;
extern int16_t faceMetricsCount;  // slots filled, up to kFaceMetricsSlots; then the oldest is replaced
extern KDXFACEMETRICS faceMetrics[kFaceMetricsSlots];

int16_t LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);

}  // namespace kdx
