// Projection by the two view angles over an integer sine table filled once per load.
#include "model/projection.h"

#include "library/module.h"

#include <cmath>

namespace kdx {

void FillSineTable() {
  if (sineTableReady) return;
  // Set before the fill, which never yields, so no caller sees a half-filled table.
  sineTableReady = 1;
  for (int16_t i = 0; i <= 360; ++i) {
    // The constant is 3.1415926535, so entries 150 and 210 differ from a full-precision table.
    double a = (static_cast<double>(i) * 3.1415926535) / 180.0;
    sineTable[i] = static_cast<int16_t>(std::sin(a) * 4096.0);
  }
}

int16_t SinDeg(int16_t degrees) {
  int16_t n = degrees;
  while (n > 360) n = static_cast<int16_t>(n - 360);
  while (n < 0) n = static_cast<int16_t>(n + 360);
  return sineTable[n];
}

int16_t CosDeg(int16_t degrees) {
  return SinDeg(static_cast<int16_t>(90 - degrees));
}

namespace {

// The low 16 bits of (a * sa + b * cb) >> 12, the shift arithmetic (it rounds toward minus infinity).
int16_t Rotate(int16_t a, int16_t sa, int16_t b, int16_t cb) {
  int32_t sum = static_cast<int32_t>(a) * sa + static_cast<int32_t>(b) * cb;
  return static_cast<int16_t>(sum >> 12);
}

void TrackFreeMargins(KDXINFO& info, POINT p) {
  int16_t x = static_cast<int16_t>(info.axisOriginX + p.x);
  int16_t y = static_cast<int16_t>(info.axisOriginY - p.y);
  int16_t right = static_cast<int16_t>(info.chartWidth - x);
  int16_t bottom = static_cast<int16_t>(info.chartHeight - y);
  if (x < info.freeLeft) info.freeLeft = x;
  if (right < info.freeRight) info.freeRight = right;
  if (y < info.freeTop) info.freeTop = y;
  if (bottom < info.freeBottom) info.freeBottom = bottom;
}

}  // namespace

int16_t ProjectPoint(KDXINFO& info, const POINT3D& p, POINT& out) {
  int16_t sH = SinDeg(info.angleH);
  int16_t cH = CosDeg(info.angleH);
  int16_t sV = SinDeg(info.angleV);
  int16_t cV = CosDeg(info.angleV);
  out.x = Rotate(p.z, sH, p.x, cH);
  out.y = Rotate(p.z, sV, p.y, cV);
  TrackFreeMargins(info, out);
  return 1;
}

POINT ToDevice(const KDXINFO& info, POINT projected) {
  POINT device;
  device.x = DevicePixels(static_cast<int16_t>(info.axisOriginX + projected.x), info.resX);
  device.y = DevicePixels(static_cast<int16_t>(info.axisOriginY - projected.y), info.resY);
  return device;
}

}  // namespace kdx
