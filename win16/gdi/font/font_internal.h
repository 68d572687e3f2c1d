// What the font engine's files share: FreeType and fontconfig handles, the code page, the mapper.
#pragma once

#include "win16/gdi/font/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <sys/types.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRIGONOMETRY_H
#include FT_SIZES_H

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win16::font {

// Owns a FreeType library; a failure to free is not reportable at that point.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary();
  ~FreeTypeLibrary() { if (library_) FT_Done_FreeType(library_); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class FreeTypeFace {
 public:
  FreeTypeFace() = default;
  explicit FreeTypeFace(FT_Face face) : face_(face) {}
  ~FreeTypeFace() { if (face_) FT_Done_Face(face_); }
  FreeTypeFace(FreeTypeFace&& other) noexcept : face_(other.face_) { other.face_ = nullptr; }
  FreeTypeFace& operator=(FreeTypeFace&& other) noexcept {
    std::swap(face_, other.face_);
    return *this;
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

class FcPatternRef {
 public:
  explicit FcPatternRef(FcPattern* p = nullptr) : p_(p) {}
  ~FcPatternRef() { if (p_) FcPatternDestroy(p_); }
  FcPatternRef(const FcPatternRef&) = delete;
  FcPatternRef& operator=(const FcPatternRef&) = delete;
  FcPattern* get() const { return p_; }

 private:
  FcPattern* p_;
};

class FcFontSetRef {
 public:
  explicit FcFontSetRef(FcFontSet* s = nullptr) : s_(s) {}
  ~FcFontSetRef() { if (s_) FcFontSetDestroy(s_); }
  FcFontSetRef(const FcFontSetRef&) = delete;
  FcFontSetRef& operator=(const FcFontSetRef&) = delete;
  FcFontSet* get() const { return s_; }

 private:
  FcFontSet* s_;
};

class FcObjectSetRef {
 public:
  explicit FcObjectSetRef(FcObjectSet* s) : s_(s) {}
  ~FcObjectSetRef() { if (s_) FcObjectSetDestroy(s_); }
  FcObjectSetRef(const FcObjectSetRef&) = delete;
  FcObjectSetRef& operator=(const FcObjectSetRef&) = delete;
  FcObjectSet* get() const { return s_; }

 private:
  FcObjectSet* s_;
};

// The face and the drawing choices made when the font was realised. Fonts of one file share
// its face; each has a size of its own, which Use() makes current with the font's transform.
class FontSource {
 public:
  FontSource(std::shared_ptr<FreeTypeFace> face, FT_Size size) : face_(std::move(face)), size_(size) {}
  ~FontSource() { if (size_) FT_Done_Size(size_); }
  FontSource(const FontSource&) = delete;
  FontSource& operator=(const FontSource&) = delete;

  // The face at this font's size and turn, for anything that loads glyphs or reads sized metrics.
  FT_Face Use() const {
    FT_Face face = face_->get();
    if (face->size != size_) FT_Activate_Size(size_);
    FT_Set_Transform(face, rotated ? const_cast<FT_Matrix*>(&rotation) : nullptr, nullptr);
    return face;
  }
  // The face for what its size does not change: its flags, tables, index and character maps.
  FT_Face Face() const { return face_->get(); }

  FT_UInt glyphIndex[256] = {};
  FT_Matrix rotation{0x10000, 0, 0, 0x10000};
  bool rotated = false;
  bool emboldenOutline = false;  // the file has no bold style: FreeType emboldens outlines
  bool slantOutline = false;     // the file has no italic style: FreeType slants outlines
  bool emboldenBitmap = false;   // a bitmap face without bold: each row ORed one pixel right

 private:
  std::shared_ptr<FreeTypeFace> face_;  // released after the size, which it owns too
  FT_Size size_;
};

// The Unicode character of a Windows-1252 code; 0 for the five codes the page leaves undefined.
uint32_t Cp1252ToUnicode(BYTE code);

// What the mapper chose for a logical font.
struct FontChoice {
  std::string windowsFace;  // the face realised, as GetTextFace reports it
  std::string file;
  int index = 0;
  std::string fileFamily;
  bool raster = false;
  bool bold = false;          // bold asked (weight >= 600 or "Bold" in the name)
  bool italic = false;
  bool fileBold = false;      // the file chosen is bold itself
  bool fileItalic = false;
  BYTE family = kFamilyDontCare;  // FF_ value for tmPitchAndFamily
  int pixelSize = 0;          // bitmap faces: the strike chosen
};

// Maps a logical font to a file; pixelHeight is the em height (negative) or cell height
// (positive) in pixels, only used to pick a bitmap strike. False when no file exists at all.
bool ChooseFont(const LOGFONT& lf, int pixelHeight, FontChoice& choice);

// The outline answers of earlier runs (answer_cache.cpp), kept with the state of everything
// fontconfig's answer depends on; a run where all of it is as it was takes them without loading
// fontconfig. `configuration` is the configuration's text, `key` names the face and style.
// KDX_FONT_CACHE=0 neither reads nor writes them.
bool RecallOutline(const std::string& configuration, const std::string& key, FontChoice& choice);
void RememberOutline(FcConfig* config, const std::string& configuration, const std::string& key,
                     const FontChoice& choice);

// The files of the font caches: KDX_FONT_CACHE=0 keeps none; they lie in $XDG_CACHE_HOME/kdx or
// ~/.cache/kdx (empty without either); a path's state is its identity, size and times, or "-".
bool KeepingFonts();
std::string FontCacheFolder();
std::string PathState(const std::string& path);
// A regular file of at most `limit` bytes, or empty; written whole or not at all.
std::string ReadCacheFile(const std::string& path, off_t limit);
bool WriteCacheFile(const std::string& folder, const std::string& name, const std::string& bytes);
// The file a loaded library came from; empty when it is not loaded.
std::string LoadedFile(const char* soname);
// FNV-1a over the bytes, as the caches name and check what they keep.
inline uint64_t HashBytes(std::string_view bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Realised fonts with their glyphs kept between runs (face_cache.cpp), a file each in the user's
// cache folder, beside the state of what they were made from: the font file, the layer and the
// FreeType library. A run that finds all of it as it was takes the font without opening FreeType;
// a glyph it lacks opens the face as before. KDX_FONT_CACHE=0 neither reads nor writes them.
//
// What names the font realised from `choice`; empty when it is not to be kept.
std::string KeptFaceKey(const LOGFONT& lf, int16_t dpiX, int16_t dpiY, const FontChoice& choice);
// The font kept under `key`, its request and resolution already set; false when none holds.
bool RecallFace(const std::string& key, RealizedFont& font);
// A kept font's body, and back: what the file holds past its check of the key and FreeType.
std::string EncodeFace(const RealizedFont& font);
bool DecodeFace(std::string_view bytes, RealizedFont& font);
// Fonts realised or grown since they were kept, written when the process ends or the engine
// empties its cache.
class KeptFaces {
 public:
  KeptFaces() = default;
  KeptFaces(const KeptFaces&) = delete;
  KeptFaces& operator=(const KeptFaces&) = delete;
  void Changed(const RealizedFont& font);
  void Write();

 private:
  std::vector<const RealizedFont*> changed_;
};
KeptFaces& Kept();

// The Windows faces the mapper knows, as EnumFonts with a null face lists them.
const std::vector<std::string>& KnownFaces();
// The bitmap strikes of a raster face (pixel sizes, ascending); empty for an outline face.
std::vector<int> RasterSizes(const std::string& windowsFace);
struct FaceStyle {
  std::string windowsFace;
  bool bold = false;
  bool italic = false;
  bool styled = false;  // the name carried a style ("Arial Bold")
  bool raster = false;
};
// Finds a face name the mapper knows, with or without a style; false for any other name.
bool LookUpFace(const char* faceName, FaceStyle& style);

// Unit vectors in 16.16 on the device (y down): along the baseline and down the cell, for an
// escapement in tenths of a degree (0..3599); exact at the right angles.
struct Direction {
  int64_t alongX, alongY, downX, downY;
};
Direction DirectionOf(int16_t angle);

FontEngineCounts& Counts();
FT_Library Library();

}  // namespace win16::font
