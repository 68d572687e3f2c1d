// EnumFonts and EnumFontFamilies: the engine's fonts of a face handed to a far callback.
#include "win16/gdi/gdi.h"

#include "win16/gdi/font/font_engine.h"
#include "win16/kernel/segments.h"
#include "win16_layer.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace win16::gdi {
namespace {

// The layer's block the callback reads its records from, given back however the callback
// returns. Given-back blocks wait for the next enumeration, which a chart makes at every label;
// a callback that enumerates again takes a second.
class CallbackBlock {
 public:
  explicit CallbackBlock(DWORD bytes) {
    std::vector<HGLOBAL>& spare = Spare();
    while (!spare.empty() && !handle_) {
      HGLOBAL h = spare.back();
      spare.pop_back();
      if (GlobalSize(h) == bytes) {
        handle_ = h;
      } else {
        GlobalFree(h);
      }
    }
    if (!handle_) handle_ = AllocInternalBlock(bytes);
    if (handle_) address_ = GlobalLock(handle_);
  }
  ~CallbackBlock() {
    if (!handle_) return;
    GlobalUnlock(handle_);
    if (Spare().size() < 4) {
      Spare().push_back(handle_);
    } else {
      GlobalFree(handle_);
    }
  }
  CallbackBlock(const CallbackBlock&) = delete;
  CallbackBlock& operator=(const CallbackBlock&) = delete;

  FARPTR address() const { return address_; }

 private:
  static std::vector<HGLOBAL>& Spare() {
    static std::vector<HGLOBAL>& spare = *new std::vector<HGLOBAL>;
    return spare;
  }
  HGLOBAL handle_ = 0;
  FARPTR address_ = 0;
};

// Sizes come back in the DC's logical units, as GetTextMetrics gives them.
void ToLogical(const Mapping& m, LOGFONT& lf, TEXTMETRIC& tm) {
  auto x = [&m](int16_t v) { return static_cast<int16_t>(TextLengthToLogicalX(m, v) * (v < 0 ? -1 : 1)); };
  auto y = [&m](int16_t v) { return static_cast<int16_t>(TextLengthToLogicalY(m, v) * (v < 0 ? -1 : 1)); };
  lf.lfHeight = y(lf.lfHeight);
  lf.lfWidth = x(lf.lfWidth);
  font::MapMetricLengths(tm, x, y);
}

const char* StyleName(const TEXTMETRIC& tm) {
  bool bold = tm.tmWeight >= FW_BOLD;
  if (bold && tm.tmItalic) return "Bold Italic";
  if (bold) return "Bold";
  return tm.tmItalic ? "Italic" : "Regular";
}

void FillNames(const LOGFONT& lf, const TEXTMETRIC& tm, ENUMLOGFONT& elf) {
  const char* style = StyleName(tm);
  std::snprintf(elf.elfStyle, sizeof elf.elfStyle, "%s", style);
  if (std::strcmp(style, "Regular") == 0) {
    std::snprintf(elf.elfFullName, sizeof elf.elfFullName, "%s", lf.lfFaceName);
  } else {
    std::snprintf(elf.elfFullName, sizeof elf.elfFullName, "%s %s", lf.lfFaceName, style);
  }
}

void FillFamilyRecords(const LOGFONT& lf, const TEXTMETRIC& tm, bool names, ENUMLOGFONT& elf, NEWTEXTMETRIC& ntm) {
  elf = ENUMLOGFONT{};
  elf.elfLogFont = lf;
  if (names) FillNames(lf, tm, elf);
  ntm = NEWTEXTMETRIC{};
  std::memcpy(&ntm, &tm, sizeof tm);
  DWORD flags = 0;
  if (tm.tmItalic) flags |= NTM_ITALIC;
  if (tm.tmWeight >= FW_BOLD) flags |= NTM_BOLD;
  ntm.ntmFlags = flags ? flags : NTM_REGULAR;
  // The em and cell of the size enumerated, not of the face's design grid.
  ntm.ntmSizeEM = static_cast<UINT>(tm.tmHeight - tm.tmInternalLeading);
  ntm.ntmCellHeight = static_cast<UINT>(tm.tmHeight);
  ntm.ntmAvgWidth = static_cast<UINT>(tm.tmAveCharWidth);
}

int16_t Enumerate(HDC hdc, const char* face, FARPROC proc, LPARAM data, bool families) {
  Dc* dc = FindDc(hdc);
  if (!dc || !proc) return 0;
  // A metafile has no device of its own; it lists the fonts of the screen it is played on.
  DeviceCaps caps = dc->kind == DeviceKind::Metafile ? DisplayCaps() : dc->caps;
  Mapping mapping = dc->kind == DeviceKind::Metafile ? Mapping{} : dc->state.mapping;
  // Each entry is taken as the walk reaches it, and copied: the engine realises a face's fonts
  // only as far as a callback goes, and a callback may enumerate again or make fonts.
  if (!font::EnumeratedFont(face, caps.logPixelsX, caps.logPixelsY, 0)) return 1;
  CallbackBlock block(sizeof(ENUMLOGFONT) + sizeof(NEWTEXTMETRIC));
  if (!block.address()) return 0;
  FARPTR logFont = block.address();
  FARPTR textMetric = logFont + sizeof(ENUMLOGFONT);
  int16_t result = 1;
  for (size_t i = 0;; ++i) {
    const font::FontEnumEntry* next = font::EnumeratedFont(face, caps.logPixelsX, caps.logPixelsY, i);
    if (!next) break;
    font::FontEnumEntry entry = *next;
    ToLogical(mapping, entry.logFont, entry.metrics);
    ENUMLOGFONT elf;
    NEWTEXTMETRIC ntm;
    // EnumFonts passes the plain records, their names left zero; their bytes begin the extended ones.
    FillFamilyRecords(entry.logFont, entry.metrics, families, elf, ntm);
    *ResolveFar<ENUMLOGFONT>(logFont) = elf;
    *ResolveFar<NEWTEXTMETRIC>(textMetric) = ntm;
    result = CallFarProc<int16_t>(proc, logFont, textMetric, entry.fontType, data);
    if (result == 0) break;
  }
  return result;
}

}  // namespace
}  // namespace win16::gdi

int16_t EnumFonts(HDC hdc, const char* face, FARPROC proc, LPARAM data) {
  return win16::gdi::Enumerate(hdc, face, proc, data, false);
}

int16_t EnumFontFamilies(HDC hdc, const char* family, FARPROC proc, LPARAM data) {
  return win16::gdi::Enumerate(hdc, family, proc, data, true);
}
