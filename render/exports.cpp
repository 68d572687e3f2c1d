// The module KDX: its export table, resources, LibMain and WEP.
#include "library/module.h"

#include "edit/dialogs.h"
#include "edit/editkdx.h"
#include "render/resources.h"
#include "locate/position.h"
#include "render/showkdx.h"
#include "kdx/kdx.h"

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
    {3, "EDITKDX", false, MakeProcEntry(EDITKDX)},
    {4, "INITKDXHDR", false, MakeProcEntry(INITKDXHDR)},
    {5, "INITKDXLEGEND", false, MakeProcEntry(INITKDXLEGEND)},
    {6, "INITKDX", false, MakeProcEntry(INITKDX)},
    {7, "LOCATEKDX", false, MakeProcEntry(LOCATEKDX)},
    {8, "DLGAXIS", false, MakeProcEntry(DLGAXIS)},
    {9, "DLGTITLE", false, MakeProcEntry(DLGTITLE)},
    {10, "DLGKDX", false, MakeProcEntry(DLGKDX)},
    {11, "DLGLEGEND", false, MakeProcEntry(DLGLEGEND)},
    {12, "DLGBRUSH", false, MakeProcEntry(DLGBRUSH)},
    {13, "DLGHEADER", false, MakeProcEntry(DLGHEADER)},
    {14, "ENUMFONTPROC", false, MakeProcEntry(ENUMFONTPROC)},
};

const win16::ModuleDescriptor kModule = {
    "KDX", kExports, sizeof kExports / sizeof kExports[0], kKdxResources, kKdxResourceCount,
    1024, LibMain, WEP,
};

// Loads the module when a host links it, or when LoadLibrary opens it.
const win16::ModuleRegistrar kRegistrar(kModule);

}  // namespace
