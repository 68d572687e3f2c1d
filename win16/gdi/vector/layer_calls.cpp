// The module's side of the layer's table: each layer function the device's files call, under
// its own name, forwarding to the layer that opened the module.
#include "win16/gdi/vector/layer_calls.h"

namespace win16 {
namespace gdi {
namespace {
const vector::LayerCalls* layer = nullptr;
}  // namespace

SlotView objectSlots;

const uint8_t* HatchPattern(int16_t hatch) { return layer->hatchPattern(hatch); }
const Region& EffectiveClip(Dc& dc) { return layer->effectiveClip(dc); }
int32_t PenWidthToDevice(const Mapping& m, int32_t width) { return layer->penWidthToDevice(m, width); }
int32_t TextLengthToDeviceX(const Mapping& m, int32_t length) { return layer->textLengthToDeviceX(m, length); }

}  // namespace gdi

std::string PrinterPageFileName(const std::string& output, int page) {
  return gdi::layer->printerPageFileName(output, page);
}

namespace font {

// The module makes its own scaled strikes; FontSource and Glyph are complete here.
RealizedFont::RealizedFont() = default;
RealizedFont::~RealizedFont() = default;

Direction DirectionOf(int16_t angle) { return gdi::layer->directionOf(angle); }
const RealizedFont* RealizeFont(const LOGFONT& lf, int16_t dpiX, int16_t dpiY) {
  return gdi::layer->realizeFont(lf, dpiX, dpiY);
}
uint32_t Cp1252ToUnicode(BYTE code) { return gdi::layer->cp1252ToUnicode(code); }
uint32_t FontCacheGeneration() { return gdi::layer->fontCacheGeneration(); }
FT_Library Library() { return gdi::layer->library(); }
const FontSource* SourceOf(const RealizedFont& font) { return gdi::layer->sourceOf(font); }

}  // namespace font
}  // namespace win16

extern "C" __attribute__((visibility("default"))) win16::gdi::SlotView* Win16AttachVectorModule(
    const win16::gdi::vector::LayerCalls* calls) {
  win16::gdi::layer = calls;
  return &win16::gdi::objectSlots;
}
