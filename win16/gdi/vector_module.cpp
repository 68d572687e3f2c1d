// Opening the vector printer's module, which lies beside the layer's own library.
#include "win16/gdi/gdi.h"

#include "win16/gdi/font/font_internal.h"
#include "win16/gdi/vector/layer_calls.h"
#include "win16_gdi_layer.h"

#include <dlfcn.h>

#include <string>

namespace win16::gdi {
namespace {

using MakeDevice = DcVector* (*)(bool pdf, const VectorPrinterSettings& paper, DeviceCaps* caps);

// The static initialiser runs once, on the first call, and its result is kept, a null one
// included: after a failed load, later calls return null without trying again.
MakeDevice VectorEntry() {
  static MakeDevice entry = []() -> MakeDevice {
    // Found from where the layer itself was loaded, never from a search path.
    Dl_info self;
    if (!dladdr(reinterpret_cast<void*>(&OpenVectorDevice), &self) || !self.dli_fname) return nullptr;
    std::string dir = self.dli_fname;
    size_t slash = dir.find_last_of('/');
    // "/opt/app/libx.so" gives "/opt/app"; a name without a slash gives ".", the current
    // directory.
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    // RTLD_NOW makes an unresolved function fail here rather than at its first call. The handle is
    // never closed, so the pointers taken from it stay valid.
    void* module = dlopen((dir + "/libwin16-vector.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    auto attach = reinterpret_cast<vector::AttachVectorModule>(dlsym(module, vector::kAttachVectorModule));
    if (!attach) return nullptr;
    // Static because the module receives only the address; the initialisers are positional and
    // must follow the member order of LayerCalls.
    static const vector::LayerCalls calls = {
        PrinterPageFileName, HatchPattern,     EffectiveClip,          PenWidthToDevice,    TextLengthToDeviceX,
        font::DirectionOf,   font::RealizeFont, font::Cp1252ToUnicode, font::FontCacheGeneration, font::Library,
        font::SourceOf,
    };
    // Attaching comes before the entry is handed out, so no device is made by an unattached
    // module.
    MirrorObjectSlots(attach(&calls));
    return reinterpret_cast<MakeDevice>(dlsym(module, "Win16MakeVectorDevice"));
  }();
  return entry;
}

}  // namespace

std::unique_ptr<DcVector> OpenVectorDevice(bool pdf, const VectorPrinterSettings& paper, DeviceCaps* caps) {
  MakeDevice make = VectorEntry();
  // The caller owns the device; an empty pointer means the module or its entry could not be had.
  return std::unique_ptr<DcVector>(make ? make(pdf, paper, caps) : nullptr);
}

}  // namespace win16::gdi
