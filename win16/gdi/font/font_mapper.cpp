// The font mapper: Windows face names to metric-compatible free fonts and bitmap strikes.
#include "win16/gdi/font/font_internal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include <sys/stat.h>

namespace win16::font {

namespace {

struct FaceEntry {
  const char* windowsFace;
  const char* fileFamily;
  const char* alternateFamily;  // tried when the first family has no strike
  bool raster;
  BYTE family;
  bool alwaysBold;  // the Windows 3.1 System font is a bold face
};

// Outline faces map to the metric-compatible Liberation fonts; the Windows 3.1 raster faces
// to the X11 bitmap fonts closest in design.
constexpr FaceEntry kFaces[] = {
    {"Arial", "Liberation Sans", nullptr, false, kFamilySwiss, false},
    {"Helvetica", "Liberation Sans", nullptr, false, kFamilySwiss, false},
    {"MS Sans Serif", "Liberation Sans", nullptr, false, kFamilySwiss, false},
    {"Times New Roman", "Liberation Serif", nullptr, false, kFamilyRoman, false},
    {"Courier New", "Liberation Mono", nullptr, false, kFamilyModern, false},
    {"System", "Helvetica", "Fixed", true, kFamilySwiss, true},
    {"Fixedsys", "Fixed", nullptr, true, kFamilyModern, false},
    {"Terminal", "Terminal", "Fixed", true, kFamilyModern, false},
    {"Courier", "Courier", "Fixed", true, kFamilyModern, false},
    {"Helv", "Helvetica", "Fixed", true, kFamilySwiss, false},
    {"Tms Rmn", "Times", "Fixed", true, kFamilyRoman, false},
};

// The substitutes for an unknown face, by the pitch and family asked for.
constexpr int kSerifSubstitute = 3;
constexpr int kMonoSubstitute = 4;
constexpr int kSansSubstitute = 0;

// Debian rejects bitmap fonts in its default configuration; this one accepts them again.
constexpr const char* kAcceptBitmaps =
    "<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont><pattern>"
    "<patelt name=\"scalable\"><bool>false</bool></patelt>"
    "</pattern></acceptfont></selectfont></fontconfig>";

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct ParsedFace {
  const FaceEntry* entry = nullptr;
  bool bold = false;
  bool italic = false;
};

const FaceEntry* FindEntry(std::string_view name) {
  for (const FaceEntry& e : kFaces) {
    if (EqualNoCase(name, e.windowsFace)) return &e;
  }
  return nullptr;
}

// Full names carry their style after the family: "Arial Bold Italic".
ParsedFace ParseFaceName(const char* faceName) {
  ParsedFace parsed;
  std::string_view name = Trim(std::string_view(faceName, strnlen(faceName, LF_FACESIZE)));
  for (;;) {
    if (const FaceEntry* e = FindEntry(name)) {
      parsed.entry = e;
      return parsed;
    }
    size_t space = name.rfind(' ');
    if (space == std::string_view::npos) return parsed;
    std::string_view word = name.substr(space + 1);
    if (EqualNoCase(word, "bold")) {
      parsed.bold = true;
    } else if (EqualNoCase(word, "italic") || EqualNoCase(word, "oblique")) {
      parsed.italic = true;
    } else if (!EqualNoCase(word, "regular")) {
      return parsed;
    }
    name = Trim(name.substr(0, space));
  }
}

// The system's directories and caches as Debian's fonts.conf names them, without the rule files
// it includes: parsing those takes most of a short run, and an exact family needs none of them.
constexpr const char* kQuickConfiguration =
    "<?xml version=\"1.0\"?><fontconfig>"
    "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir><dir prefix=\"xdg\">fonts</dir>"
    "<dir>~/.fonts</dir><cachedir>/var/cache/fontconfig</cachedir>"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>%s%s</fontconfig>";
// The old per-user cache folder: fontconfig looks in every cache folder for each font folder and
// writes new caches into the one before it, so one that does not exist only costs those looks.
constexpr const char* kOldUserCache = "<cachedir>~/.fontconfig</cachedir>";

bool OldUserCacheExists() {
  const char* home = std::getenv("HOME");
  struct stat st;
  return home && stat((std::string(home) + "/.fontconfig").c_str(), &st) == 0;
}
// Matching an outline font compares scalability before the family, so no bitmap strike can win
// where a scalable font exists; leaving the strikes out makes each match a fraction of the work.
constexpr const char* kRejectBitmaps =
    "<selectfont><rejectfont><pattern><patelt name=\"scalable\"><bool>false</bool></patelt>"
    "</pattern></rejectfont></selectfont>";

enum class Configuration { Full, Quick, QuickOutline };

std::string QuickText(Configuration kind) {
  char text[1024];
  std::snprintf(text, sizeof text, kQuickConfiguration, OldUserCacheExists() ? kOldUserCache : "",
                kind == Configuration::QuickOutline ? kRejectBitmaps : "");
  return text;
}

class FontConfiguration {
 public:
  explicit FontConfiguration(Configuration kind) {
    if (kind == Configuration::Full) {
      config_ = FcInitLoadConfig();
      if (!config_) return;
      FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kAcceptBitmaps), FcTrue);
    } else {
      config_ = FcConfigCreate();
      if (!config_) return;
      const std::string text = QuickText(kind);
      if (!FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue)) {
        FcConfigDestroy(config_);
        config_ = nullptr;
        return;
      }
    }
    FcConfigBuildFonts(config_);
  }
  ~FontConfiguration() { if (config_) FcConfigDestroy(config_); }
  FontConfiguration(const FontConfiguration&) = delete;
  FontConfiguration& operator=(const FontConfiguration&) = delete;
  FcConfig* get() const { return config_; }

 private:
  FcConfig* config_ = nullptr;
};

FcConfig* FullConfiguration() {
  static FontConfiguration configuration(Configuration::Full);
  return configuration.get();
}

// A configuration the user names by environment is the only one used.
bool UserConfiguration() { return std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH"); }

FcConfig* QuickConfiguration() {
  if (UserConfiguration()) return FullConfiguration();
  static FontConfiguration configuration(Configuration::Quick);
  return configuration.get();
}

FcConfig* QuickOutlineConfiguration() {
  if (UserConfiguration()) return FullConfiguration();
  static FontConfiguration configuration(Configuration::QuickOutline);
  return configuration.get();
}

std::string StringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

int IntegerOf(FcPattern* p, const char* object, int fallback) {
  int v = fallback;
  if (FcPatternGetInteger(p, object, 0, &v) == FcResultMatch) return v;
  double d = 0;
  if (FcPatternGetDouble(p, object, 0, &d) == FcResultMatch) return static_cast<int>(d + 0.5);
  return fallback;
}

// A family name as fontconfig compares family names: without blanks, letters in one case.
// Empty for a name outside ASCII, whose case fontconfig folds by tables of its own.
std::string FamilyKey(const char* name) {
  std::string key;
  for (const char* c = name; *c; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) return {};
    if (*c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return key;
}

// The fonts of a configuration by family, in the configuration's order, so that a match asking
// for one family can compare that family's few fonts instead of all of them.
class FamilyIndex {
 public:
  explicit FamilyIndex(FcConfig* config) {
    for (FcSetName name : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = FcConfigGetFonts(config, name);
      for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        fonts_.push_back(font);
        int position = static_cast<int>(fonts_.size()) - 1;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
          std::string key = FamilyKey(reinterpret_cast<const char*>(family));
          std::vector<int>& list = key.empty() ? unusual_ : byFamily_[key];
          if (list.empty() || list.back() != position) list.push_back(position);
        }
      }
    }
  }

  // Every font fontconfig counts as `family` (and perhaps a font with a name outside ASCII that
  // it does not), in order; empty when no font has the name as it is written in ASCII.
  std::vector<FcPattern*> Candidates(const std::string& key) const {
    std::vector<FcPattern*> out;
    auto it = byFamily_.find(key);
    if (it == byFamily_.end()) return out;
    std::vector<int> positions;
    std::merge(it->second.begin(), it->second.end(), unusual_.begin(), unusual_.end(), std::back_inserter(positions));
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int p : positions) out.push_back(fonts_[static_cast<size_t>(p)]);
    return out;
  }

 private:
  std::vector<FcPattern*> fonts_;
  std::map<std::string, std::vector<int>> byFamily_;
  std::vector<int> unusual_;
};

const FamilyIndex& IndexOf(FcConfig* config) {
  static std::map<FcConfig*, std::unique_ptr<FamilyIndex>> indexes;
  std::unique_ptr<FamilyIndex>& index = indexes[config];
  if (!index) index = std::make_unique<FamilyIndex>(config);
  return *index;
}

// The objects a prepared pattern may hold whose comparison cannot outrank the family's, or that
// take no part in matching: fontconfig compares a strongly bound family before all of these
// but "scalable" and "variable", which are checked font by font.
bool RanksBelowFamily(const char* object) {
  static constexpr const char* kObjects[] = {
      FC_FAMILY, FC_FAMILYLANG, FC_STYLELANG, FC_FULLNAMELANG, FC_SLANT, FC_WEIGHT, FC_WIDTH, FC_SIZE,
      FC_PIXEL_SIZE, FC_HINT_STYLE, FC_HINTING, FC_VERTICAL_LAYOUT, FC_AUTOHINT, FC_GLOBAL_ADVANCE, FC_OUTLINE,
      FC_DPI, FC_SCALE, FC_LANG, FC_FONTVERSION, FC_EMBEDDED_BITMAP, FC_DECORATIVE, FC_NAMELANG, FC_PRGNAME,
      FC_SYMBOL, FC_ORDER, FC_SCALABLE, FC_VARIABLE};
  for (const char* known : kObjects) {
    if (std::strcmp(object, known) == 0) return true;
  }
  return false;
}

// True when the font scores as well as any font can on `object`: it has the pattern's one value
// or no value at all (fontconfig compares only what both have).
bool AgreesOn(FcPattern* pattern, FcPattern* font, const char* object) {
  auto absent = [](FcResult r) { return r == FcResultNoMatch || r == FcResultNoId; };
  FcBool wanted = FcFalse, has = FcFalse;
  FcResult asked = FcPatternGetBool(pattern, object, 0, &wanted);
  if (absent(asked)) return true;
  if (asked != FcResultMatch || !absent(FcPatternGetBool(pattern, object, 1, &has))) return false;
  FcResult held = FcPatternGetBool(font, object, 0, &has);
  if (absent(held)) return true;
  return held == FcResultMatch && has == wanted && absent(FcPatternGetBool(font, object, 1, &has));
}

// FcFontMatch's answer, found among the fonts of the one family the pattern names. That family's
// fonts score nothing on the family and the best possible on everything compared before it, so
// they outrank every other font, and the best of them is fontconfig's choice over all fonts.
// Where the pattern or a font leaves any doubt of that, all fonts are compared as usual.
FcPattern* MatchFamily(FcConfig* config, FcPattern* pattern) {
  auto everything = [&] {
    FcResult result = FcResultNoMatch;
    return FcFontMatch(config, pattern, &result);
  };
  FcValue value;
  FcValueBinding binding;
  if (FcPatternGetWithBinding(pattern, FC_FAMILY, 0, &value, &binding) != FcResultMatch ||
      value.type != FcTypeString || binding != FcValueBindingStrong ||
      FcPatternGetWithBinding(pattern, FC_FAMILY, 1, &value, &binding) == FcResultMatch)
    return everything();
  FcPatternGetWithBinding(pattern, FC_FAMILY, 0, &value, &binding);
  const std::string key = FamilyKey(reinterpret_cast<const char*>(value.u.s));
  // The iterator stays on the last object when it runs out; only Next says it did.
  FcPatternIter iter;
  FcPatternIterStart(pattern, &iter);
  bool more = FcPatternIterIsValid(pattern, &iter);
  for (; more; more = FcPatternIterNext(pattern, &iter)) {
    const char* object = FcPatternIterGetObject(pattern, &iter);
    if (!object || !RanksBelowFamily(object)) return everything();
  }
  std::vector<FcPattern*> fonts = key.empty() ? std::vector<FcPattern*>{} : IndexOf(config).Candidates(key);
  if (fonts.empty()) return everything();
  for (FcPattern* font : fonts) {
    if (!AgreesOn(pattern, font, FC_SCALABLE) || !AgreesOn(pattern, font, FC_VARIABLE)) return everything();
  }
  FcFontSetRef set(FcFontSetCreate());
  for (FcPattern* font : fonts) {
    FcPatternReference(font);
    FcFontSetAdd(set.get(), font);
  }
  FcFontSet* sets[] = {set.get()};
  FcResult result = FcResultNoMatch;
  ++Counts().familyMatches;
  return FcFontSetMatch(config, sets, 1, pattern, &result);
}

// What the mapper asks fontconfig for an outline family, ready to match.
FcPattern* OutlinePattern(FcConfig* config, const char* family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The file fontconfig matches; false when it has none. `exact` asks that the family be the one
// named, not a substitute, since only the full configuration knows the user's substitutes.
bool MatchOutline(FcConfig* config, const FaceEntry& entry, bool exact, FontChoice& choice) {
  if (!config) return false;
  FcPatternRef pattern(OutlinePattern(config, entry.fileFamily, choice.bold, choice.italic));
  ++Counts().fontconfigQueries;
  FcResult result = FcResultNoMatch;
  // Only an exact family can be found among that family's fonts; a substitute is anyone's.
  FcPatternRef match(exact ? MatchFamily(config, pattern.get()) : FcFontMatch(config, pattern.get(), &result));
  if (!match.get()) return false;
  std::string file = StringOf(match.get(), FC_FILE);
  std::string family = StringOf(match.get(), FC_FAMILY);
  if (file.empty() || (exact && !EqualNoCase(family, entry.fileFamily))) return false;
  choice.file = file;
  choice.index = IntegerOf(match.get(), FC_INDEX, 0);
  choice.fileFamily = family;
  choice.fileBold = IntegerOf(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
  choice.fileItalic = IntegerOf(match.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  return true;
}

// What a face, weight and slant match does not change while the process runs, so it is asked once.
bool ChooseOutline(const FaceEntry& entry, FontChoice& choice) {
  struct Answer {
    bool found;
    FontChoice choice;
  };
  static std::map<std::tuple<const FaceEntry*, bool, bool>, Answer> answers;
  auto key = std::make_tuple(&entry, choice.bold, choice.italic);
  auto it = answers.find(key);
  if (it == answers.end()) {
    FontChoice made = choice;
    // What the quick configuration answers is kept for later runs; the full one, which only a
    // user's configuration or missing fonts bring in, is asked every time.
    const std::string recalled = std::string(entry.windowsFace) + (choice.bold ? " bold" : "") + (choice.italic ? " italic" : "");
    const bool quick = !UserConfiguration();
    bool found = quick && RecallOutline(QuickText(Configuration::QuickOutline), recalled, made);
    if (!found && MatchOutline(QuickOutlineConfiguration(), entry, true, made)) {
      found = true;
      if (quick) RememberOutline(QuickOutlineConfiguration(), QuickText(Configuration::QuickOutline), recalled, made);
    }
    if (!found) found = MatchOutline(FullConfiguration(), entry, false, made);
    it = answers.emplace(key, Answer{found, made}).first;
  }
  if (!it->second.found) return false;
  const FontChoice& made = it->second.choice;
  choice.file = made.file;
  choice.index = made.index;
  choice.fileFamily = made.fileFamily;
  choice.fileBold = made.fileBold;
  choice.fileItalic = made.fileItalic;
  return true;
}

struct Strike {
  std::string file;
  int index = 0;
  int pixelSize = 0;
  int cellHeight = 0;  // ascent + descent, read from the file
  bool bold = false;
  bool italic = false;
  int coverage = 0;    // Windows-1252 characters the strike has
};

// The misc fixed family also holds CJK strikes, styled "ja" or "ko"; keep the Latin ones.
bool IsLatinStyle(const std::string& style) {
  static constexpr const char* kStyles[] = {"Regular", "Medium", "Roman", "Bold", "Italic", "Oblique",
                                            "Bold Italic", "Bold Oblique"};
  for (const char* s : kStyles) {
    if (EqualNoCase(style, s)) return true;
  }
  return false;
}

bool CoversAscii(FcPattern* p) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
  for (FcChar32 c = 0x20; c < 0x7F; ++c) {
    if (!FcCharSetHasChar(set, c)) return false;
  }
  return true;
}

int Cp1252Coverage(FcPattern* p) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &set) != FcResultMatch || !set) return 0;
  int count = 0;
  for (int code = 0x20; code < 0x100; ++code) {
    uint32_t c = Cp1252ToUnicode(static_cast<BYTE>(code));
    if (c && FcCharSetHasChar(set, c)) ++count;
  }
  return count;
}

int CellHeightOf(const std::string& file, int index) {
  FT_Face face = nullptr;
  ++Counts().facesOpened;
  if (FT_New_Face(Library(), file.c_str(), index, &face) != 0) return 0;
  FreeTypeFace owned(face);
  if (face->num_fixed_sizes < 1) return 0;
  return face->available_sizes[0].height;
}

std::vector<Strike> ListStrikesIn(FcConfig* config, const char* family) {
  std::vector<Strike> strikes;
  if (!config) return strikes;
  FcPatternRef pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcFalse);
  FcObjectSetRef objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_PIXEL_SIZE, FC_WEIGHT, FC_SLANT,
                                          FC_WIDTH, FC_CHARSET, FC_STYLE, nullptr));
  ++Counts().fontconfigQueries;
  FcFontSetRef set(FcFontList(config, pattern.get(), objects.get()));
  if (!set.get()) return strikes;
  for (int i = 0; i < set.get()->nfont; ++i) {
    FcPattern* p = set.get()->fonts[i];
    if (IntegerOf(p, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL || !CoversAscii(p)) continue;
    if (!IsLatinStyle(StringOf(p, FC_STYLE))) continue;
    Strike s;
    s.file = StringOf(p, FC_FILE);
    s.index = IntegerOf(p, FC_INDEX, 0);
    s.pixelSize = IntegerOf(p, FC_PIXEL_SIZE, 0);
    s.bold = IntegerOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
    s.italic = IntegerOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    if (s.file.empty() || s.pixelSize <= 0) continue;
    s.coverage = Cp1252Coverage(p);
    s.cellHeight = CellHeightOf(s.file, s.index);
    if (s.cellHeight > 0) strikes.push_back(std::move(s));
  }
  // Files listed in a fixed order keep the choice the same from run to run.
  std::sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) {
    return std::tie(a.pixelSize, a.bold, a.italic, a.file) < std::tie(b.pixelSize, b.bold, b.italic, b.file);
  });
  return strikes;
}

// A family the quick configuration lacks is looked for in the full one.
std::vector<Strike> ListStrikes(const char* family) {
  std::vector<Strike> strikes = ListStrikesIn(QuickConfiguration(), family);
  return strikes.empty() ? ListStrikesIn(FullConfiguration(), family) : strikes;
}

const std::vector<Strike>& StrikesOf(const char* family) {
  static std::map<std::string, std::vector<Strike>> cache;
  auto it = cache.find(family);
  if (it == cache.end()) it = cache.emplace(family, ListStrikes(family)).first;
  return it->second;
}

const std::vector<Strike>& StrikesOfEntry(const FaceEntry& entry) {
  const std::vector<Strike>& strikes = StrikesOf(entry.fileFamily);
  if (!strikes.empty() || !entry.alternateFamily) return strikes;
  return StrikesOf(entry.alternateFamily);
}

// Windows' mapper prefers a smaller strike to a larger one; a missing italic cannot be made,
// a missing bold can.
int StrikeCost(const Strike& s, int pixelHeight, bool bold, bool italic) {
  int have = pixelHeight < 0 ? s.pixelSize : s.cellHeight;
  int want = std::abs(pixelHeight);
  int sizeCost = have <= want ? want - have : 2 * (have - want);
  return sizeCost * 8 + (s.italic != italic ? 4 : 0) + (s.bold != bold ? 2 : 0);
}

bool ChooseRaster(const FaceEntry& entry, int pixelHeight, FontChoice& choice) {
  const std::vector<Strike>& strikes = StrikesOfEntry(entry);
  const Strike* best = nullptr;
  int bestCost = 0;
  for (const Strike& s : strikes) {
    int cost = StrikeCost(s, pixelHeight, choice.bold, choice.italic);
    if (!best || cost < bestCost || (cost == bestCost && s.coverage > best->coverage)) {
      best = &s;
      bestCost = cost;
    }
  }
  if (!best) return false;
  choice.file = best->file;
  choice.index = best->index;
  choice.fileBold = best->bold;
  choice.fileItalic = best->italic;
  choice.pixelSize = best->pixelSize;
  choice.fileFamily = entry.fileFamily;
  return true;
}

// The Windows 3.1 font mapper's penalties for the properties these faces differ in: a fixed
// pitch asked for and not had weighs more than another face name, which weighs more than
// another family. A set low bit asks for fixed pitch, the next one for variable pitch.
constexpr int kFixedPitchPenalty = 15000;
constexpr int kFaceNamePenalty = 10000;
constexpr int kFamilyPenalty = 9000;
constexpr int kVariablePitchPenalty = 350;

// Every modern face here is fixed pitch, every other face variable.
bool IsFixedPitch(const FaceEntry& e) { return e.family == kFamilyModern; }

int Penalty(const FaceEntry& candidate, const FaceEntry* named, BYTE pitchAndFamily) {
  BYTE family = pitchAndFamily & 0xF0;
  int penalty = 0;
  if ((pitchAndFamily & kPitchFixed) && !IsFixedPitch(candidate)) penalty += kFixedPitchPenalty;
  if ((pitchAndFamily & kPitchVariable) && IsFixedPitch(candidate)) penalty += kVariablePitchPenalty;
  if (&candidate != named) penalty += kFaceNamePenalty;
  if (family != kFamilyDontCare && family != candidate.family) penalty += kFamilyPenalty;
  return penalty;
}

// The named face, or the outline face of the pitch and family asked for when that costs less;
// ties keep the named face, then sans, serif and mono in that order.
const FaceEntry& MappedFace(const FaceEntry* named, BYTE pitchAndFamily) {
  const FaceEntry* best = named;
  int bestPenalty = named ? Penalty(*named, named, pitchAndFamily) : 0;
  for (int i : {kSansSubstitute, kSerifSubstitute, kMonoSubstitute}) {
    int penalty = Penalty(kFaces[i], named, pitchAndFamily);
    if (!best || penalty < bestPenalty) {
      best = &kFaces[i];
      bestPenalty = penalty;
    }
  }
  return *best;
}

bool ChooseFrom(const FaceEntry& entry, int pixelHeight, FontChoice& choice) {
  choice.windowsFace = entry.windowsFace;
  choice.raster = entry.raster;
  choice.family = entry.family;
  if (entry.alwaysBold) choice.bold = true;
  return entry.raster ? ChooseRaster(entry, pixelHeight, choice) : ChooseOutline(entry, choice);
}

}  // namespace

bool ChooseFont(const LOGFONT& lf, int pixelHeight, FontChoice& choice) {
  ParsedFace parsed = ParseFaceName(lf.lfFaceName);
  choice.bold = lf.lfWeight >= 600 || (lf.lfWeight == 0 && parsed.bold);
  choice.italic = lf.lfItalic != 0 || parsed.italic;
  const FaceEntry& entry = MappedFace(parsed.entry, lf.lfPitchAndFamily);
  if (ChooseFrom(entry, pixelHeight, choice)) return true;
  // A face whose files are missing falls back to the sans outline face.
  return ChooseFrom(kFaces[kSansSubstitute], pixelHeight, choice);
}

const std::vector<std::string>& KnownFaces() {
  static const std::vector<std::string> faces = [] {
    std::vector<std::string> names;
    for (const FaceEntry& e : kFaces) names.emplace_back(e.windowsFace);
    return names;
  }();
  return faces;
}

std::vector<int> RasterSizes(const std::string& windowsFace) {
  std::vector<int> sizes;
  const FaceEntry* entry = FindEntry(windowsFace);
  if (!entry || !entry->raster) return sizes;
  for (const Strike& s : StrikesOfEntry(*entry)) {
    if (s.bold || s.italic) continue;
    if (sizes.empty() || sizes.back() != s.pixelSize) sizes.push_back(s.pixelSize);
  }
  return sizes;
}

bool LookUpFace(const char* faceName, FaceStyle& style) {
  ParsedFace parsed = ParseFaceName(faceName);
  if (!parsed.entry) return false;
  style.windowsFace = parsed.entry->windowsFace;
  style.bold = parsed.bold || parsed.entry->alwaysBold;
  style.italic = parsed.italic;
  style.styled = parsed.bold || parsed.italic;
  style.raster = parsed.entry->raster;
  return true;
}

std::vector<std::string> FamilyMatchDifferences(int* compared) {
  std::vector<std::string> differences;
  *compared = 0;
  FcConfig* config = QuickOutlineConfiguration();
  if (!config) return differences;
  std::vector<std::string> families;
  FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      std::string name = reinterpret_cast<const char*>(family);
      families.push_back(name);
      std::string other;
      for (char c : name) other += c == ' ' ? "  " : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      families.push_back(other);
    }
  }
  families.push_back("No Such Family");
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  for (const std::string& family : families) {
    for (int style = 0; style < 4; ++style) {
      FcPatternRef pattern(OutlinePattern(config, family.c_str(), style & 1, style & 2));
      FcResult result = FcResultNoMatch;
      FcPatternRef all(FcFontMatch(config, pattern.get(), &result));
      FcPatternRef mine(MatchFamily(config, pattern.get()));
      auto name = [](FcPattern* p) { return p ? StringOf(p, FC_FILE) + ":" + std::to_string(IntegerOf(p, FC_INDEX, 0)) : "none"; };
      ++*compared;
      if (name(all.get()) != name(mine.get()))
        differences.push_back(family + (style & 1 ? " bold" : "") + (style & 2 ? " italic" : "") + ": " + name(mine.get()) +
                              " instead of " + name(all.get()));
    }
  }
  return differences;
}

}  // namespace win16::font
