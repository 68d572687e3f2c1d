// The module KDX as the layer loads it: its export table, its resources, LibMain and WEP.
#include "kdx/kdx.h"
#include "library/module.h"
#include "render/resources.h"

namespace kdx {

namespace {

using win16::MakeProcEntry;

const win16::ExportEntry kExports[] = {
    {KDX_ORD_WEP, "WEP", true, MakeProcEntry(WEP)},
    {KDX_ORD_SHOWKDX, "SHOWKDX", false, MakeProcEntry(SHOWKDX)},
    {KDX_ORD_EDITKDX, "EDITKDX", false, MakeProcEntry(EDITKDX)},
    {KDX_ORD_INITKDXHDR, "INITKDXHDR", false, MakeProcEntry(INITKDXHDR)},
    {KDX_ORD_INITKDXLEGEND, "INITKDXLEGEND", false, MakeProcEntry(INITKDXLEGEND)},
    {KDX_ORD_INITKDX, "INITKDX", false, MakeProcEntry(INITKDX)},
    {KDX_ORD_LOCATEKDX, "LOCATEKDX", false, MakeProcEntry(LOCATEKDX)},
    {KDX_ORD_DLGAXIS, "DLGAXIS", false, MakeProcEntry(DLGAXIS)},
    {KDX_ORD_DLGTITLE, "DLGTITLE", false, MakeProcEntry(DLGTITLE)},
    {KDX_ORD_DLGKDX, "DLGKDX", false, MakeProcEntry(DLGKDX)},
    {KDX_ORD_DLGLEGEND, "DLGLEGEND", false, MakeProcEntry(DLGLEGEND)},
    {KDX_ORD_DLGBRUSH, "DLGBRUSH", false, MakeProcEntry(DLGBRUSH)},
    {KDX_ORD_DLGHEADER, "DLGHEADER", false, MakeProcEntry(DLGHEADER)},
    {KDX_ORD_ENUMFONTPROC, "ENUMFONTPROC", false, MakeProcEntry(ENUMFONTPROC)},
};

const win16::ModuleDescriptor kModule = {
    "KDX", kExports, sizeof kExports / sizeof kExports[0], kKdxResources, kKdxResourceCount,
    1024, LibMain, WEP,
};

// Loads the module when a host links it, or when LoadLibrary opens it.
const win16::ModuleRegistrar kRegistrar(kModule);

}  // namespace

}  // namespace kdx
