// The module KDX: its export table, resources, LibMain and WEP.
#include "library/module.h"

#include "library/resources.h"
#include "locate/position.h"
#include "render/showkdx.h"
#include "records/kdx.h"

HINSTANCE kdxInstance = 0;
int16_t sineTableReady = 0;
int16_t sineTable[361] = {};

int16_t LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  kdxInstance = instance;
  sineTableReady = 0;
  return 1;
}

int16_t WEP(int16_t) { return 1; }

namespace {

using win16::MakeProcEntry;

const win16::ExportEntry kExports[] = {
    {1, "WEP", true, MakeProcEntry(WEP)},
    {2, "SHOWKDX", false, MakeProcEntry(SHOWKDX)},
    {4, "INITKDXHDR", false, MakeProcEntry(INITKDXHDR)},
    {5, "INITKDXLEGEND", false, MakeProcEntry(INITKDXLEGEND)},
    {6, "INITKDX", false, MakeProcEntry(INITKDX)},
    {7, "LOCATEKDX", false, MakeProcEntry(LOCATEKDX)},
    {14, "ENUMFONTPROC", false, MakeProcEntry(ENUMFONTPROC)},
};

const win16::ModuleDescriptor kModule = {
    "KDX", kExports, sizeof kExports / sizeof kExports[0], kKdxResources, kKdxResourceCount,
    1024, LibMain, WEP,
};

// Loads the module when a host links it, or when LoadLibrary opens it.
const win16::ModuleRegistrar kRegistrar(kModule);

}  // namespace
