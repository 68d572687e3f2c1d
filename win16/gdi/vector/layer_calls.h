// What the vector printer's module calls in the layer, handed to it by the layer that opens it:
// the module links no layer of its own, so it draws with the tables of whichever build of the
// layer opened it.
#pragma once

#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/gdi.h"

#include <string>

namespace win16::gdi::vector {

struct LayerCalls {
  std::string (*printerPageFileName)(const std::string& output, int page);
  const uint8_t* (*hatchPattern)(int16_t hatch);
  const Region& (*effectiveClip)(Dc& dc);
  int32_t (*penWidthToDevice)(const Mapping& m, int32_t width);
  int32_t (*textLengthToDeviceX)(const Mapping& m, int32_t length);
  font::Direction (*directionOf)(int16_t angle);
  const font::RealizedFont* (*realizeFont)(const LOGFONT& lf, int16_t dpiX, int16_t dpiY);
  uint32_t (*cp1252ToUnicode)(BYTE code);
  uint32_t (*fontCacheGeneration)();
  FT_Library (*library)();
  const font::FontSource* (*sourceOf)(const font::RealizedFont& font);
};

// The module's entry that takes the table; it returns the module's copy of the handle table's
// view, which the layer keeps equal to its own whenever the table moves.
using AttachVectorModule = SlotView* (*)(const LayerCalls* calls);
constexpr const char* kAttachVectorModule = "Win16AttachVectorModule";

}  // namespace win16::gdi::vector
