// KDX's module-level state, set when the module loads and dropped when it unloads.
#include "library/module.h"

#include "kdx/kdx.h"

namespace kdx {

HINSTANCE kdxInstance = 0;
int16_t sineTableReady = 0;
int16_t sineTable[361] = {};
int16_t faceMetricsCount = 0;
KDXFACEMETRICS faceMetrics[kFaceMetricsSlots] = {};

int16_t LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  kdxInstance = instance;
  sineTableReady = 0;
  faceMetricsCount = 0;
  return 1;
}

}  // namespace kdx

// The exports stand outside the library's namespace and call into it.
using namespace kdx;

int16_t WEP(int16_t) { return 1; }
