// Font services: the enumeration callback that keeps the first font's metrics.
#include "library/services.h"
#include "records/kdx.h"

int16_t ENUMFONTPROC(FARPTR, FARPTR textMetric, int16_t, LPARAM data) {
  FarCopy(textMetric, static_cast<FARPTR>(data), sizeof(TEXTMETRIC));
  return 0;  // the first font of the face is enough
}
