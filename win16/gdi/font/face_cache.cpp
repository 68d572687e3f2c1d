// Realised fonts and their glyphs kept between runs. Loading FreeType, opening the faces, running
// their hinting programs and rendering the glyphs is most of what a chart's text costs, and the
// same chart asks for the same fonts run after run. A kept font is valid only while the font
// file, this layer and the FreeType library it was made with are as they were; then its bytes
// are what those would make again.
#include "win16/gdi/font/font_internal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win16::font {

namespace {

constexpr const char kMagic[] = "kdx-font-face 1\n";
constexpr off_t kLargestFace = 8 << 20;
constexpr size_t kMostKeptFaces = 512;  // beyond that a write clears the folder of older ones
constexpr const char* kLoaderSettings[] = {"LD_LIBRARY_PATH", "LD_PRELOAD"};

void Put(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
template <class T>
void Put(std::string& out, T value) {
  Put(out, &value, sizeof value);
}
void PutString(std::string& out, const std::string& s) {
  Put<uint32_t>(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// Reads what Put wrote; any read past the end makes the whole read fail.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Take(void* data, size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) return ok_ = false;
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  template <class T>
  T Get() {
    T value{};
    Take(&value, sizeof value);
    return value;
  }
  std::string String() {
    auto size = Get<uint32_t>();
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      return {};
    }
    std::string s(bytes_.substr(at_, size));
    at_ += size;
    return s;
  }
  std::string_view Rest() const { return bytes_.substr(at_); }
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// What every kept font of this process depends on besides its own file: this layer's code, and
// what decides which FreeType the loader would open.
const std::string& Surroundings() {
  static const std::string text = [] {
    std::string s = kMagic;
    Dl_info self;
    s += "layer ";
    s += dladdr(reinterpret_cast<void*>(&KeptFaceKey), &self) && self.dli_fname ? PathState(self.dli_fname) : "-";
    s += "\nloader " + PathState("/etc/ld.so.cache") + "\n";
    for (const char* name : kLoaderSettings) {
      const char* value = std::getenv(name);
      s += name;
      s += value ? std::string("=") + value : std::string();
      s += '\n';
    }
    s += "sizes " + std::to_string(sizeof(LOGFONT)) + " " + std::to_string(sizeof(TEXTMETRIC)) + "\n";
    return s;
  }();
  return text;
}

std::string FileNameOf(const std::string& key) {
  char name[24];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(HashBytes(key)));
  return name;
}

std::string FacesFolder() {
  std::string folder = FontCacheFolder();
  return folder.empty() ? folder : folder + "/faces";
}

// The glyph as its ink alone: the coverage is 255 where the runs are and 0 elsewhere.
void PutGlyph(std::string& out, BYTE code, const Glyph& g) {
  Put<uint8_t>(out, code);
  Put(out, g.left);
  Put(out, g.top);
  Put(out, g.width);
  Put(out, g.height);
  Put(out, g.advanceX);
  Put(out, g.advanceY);
  Put<uint32_t>(out, static_cast<uint32_t>(g.ink.size()));
  for (const InkSpan& span : g.ink) {
    Put(out, span.row);
    Put(out, span.left);
    Put(out, span.right);
  }
}

bool GetGlyph(Reader& in, const RealizedFont& font) {
  auto code = in.Get<uint8_t>();
  auto glyph = std::make_unique<Glyph>();
  Glyph& g = *glyph;
  g.left = in.Get<int16_t>();
  g.top = in.Get<int16_t>();
  g.width = in.Get<int16_t>();
  g.height = in.Get<int16_t>();
  g.advanceX = in.Get<int32_t>();
  g.advanceY = in.Get<int32_t>();
  auto spans = in.Get<uint32_t>();
  if (!in.ok() || font.glyphs[code] || g.width < 0 || g.height < 0 || g.width > kMaxGlyphSide ||
      g.height > kMaxGlyphSide || spans > static_cast<uint32_t>(g.width) * g.height)
    return false;
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  g.ink.resize(spans);
  int32_t lastRow = -1, lastRight = 0;
  for (InkSpan& span : g.ink) {
    span.row = in.Get<int16_t>();
    span.left = in.Get<int16_t>();
    span.right = in.Get<int16_t>();
    // Runs as the renderer finds them: row by row, left to right, apart and inside the bitmap.
    bool sameRow = span.row == lastRow;
    if (!in.ok() || span.row < lastRow || span.row >= g.height || span.left >= span.right || span.right > g.width ||
        (sameRow ? span.left <= lastRight : span.left < 0))
      return false;
    std::memset(g.coverage.data() + static_cast<size_t>(span.row) * g.width + span.left, 255,
                static_cast<size_t>(span.right - span.left));
    lastRow = span.row;
    lastRight = span.right;
  }
  font.glyphs[code] = std::move(glyph);
  return true;
}

}  // namespace

std::string EncodeFace(const RealizedFont& font) {
  std::string out;
  Put(out, font.metrics);
  Put(out, font.widths.data(), sizeof font.widths);
  Put(out, font.faceName, sizeof font.faceName);
  Put<uint8_t>(out, font.trueType);
  Put(out, font.escapement);
  Put<uint8_t>(out, font.rotationRefused);
  Put(out, font.underlineTop);
  Put(out, font.underlineThickness);
  Put(out, font.strikeOutTop);
  Put(out, font.strikeOutThickness);
  PutString(out, font.filePath);
  PutString(out, font.fileFamily);
  for (int code = 0; code < 256; ++code)
    if (const Glyph* g = font.glyphs[static_cast<size_t>(code)].get()) PutGlyph(out, static_cast<BYTE>(code), *g);
  return out;
}

bool DecodeFace(std::string_view bytes, RealizedFont& font) {
  Reader in(bytes);
  in.Take(&font.metrics, sizeof font.metrics);
  in.Take(font.widths.data(), sizeof font.widths);
  in.Take(font.faceName, sizeof font.faceName);
  font.trueType = in.Get<uint8_t>() != 0;
  font.escapement = in.Get<int16_t>();
  font.rotationRefused = in.Get<uint8_t>() != 0;
  font.underlineTop = in.Get<int16_t>();
  font.underlineThickness = in.Get<int16_t>();
  font.strikeOutTop = in.Get<int16_t>();
  font.strikeOutThickness = in.Get<int16_t>();
  font.filePath = in.String();
  font.fileFamily = in.String();
  if (!in.ok() || font.faceName[LF_FACESIZE - 1] != 0) return false;
  while (in.ok() && !in.AtEnd())
    if (!GetGlyph(in, font)) break;
  if (in.AtEnd()) return true;
  for (auto& glyph : font.glyphs) glyph.reset();
  return false;
}

std::string KeptFaceKey(const LOGFONT& lf, int16_t dpiX, int16_t dpiY, const FontChoice& c) {
  if (!KeepingFonts() || c.file.empty()) return {};
  std::string key = Surroundings();
  Put(key, lf);
  Put(key, dpiX);
  Put(key, dpiY);
  PutString(key, c.windowsFace);
  PutString(key, c.file);
  Put<int32_t>(key, c.index);
  PutString(key, c.fileFamily);
  for (bool flag : {c.raster, c.bold, c.italic, c.fileBold, c.fileItalic}) Put<uint8_t>(key, flag);
  Put(key, c.family);
  Put<int32_t>(key, c.pixelSize);
  PutString(key, PathState(c.file));
  return key;
}

// The file: the magic, a hash of the rest, the key, the FreeType library's file and its state,
// the font's body.
bool RecallFace(const std::string& key, RealizedFont& font) {
  const std::string folder = FacesFolder();
  if (key.empty() || folder.empty()) return false;
  const std::string bytes = ReadCacheFile(folder + "/" + FileNameOf(key), kLargestFace);
  const size_t head = sizeof kMagic - 1;
  if (bytes.size() < head + 8 || bytes.compare(0, head, kMagic) != 0) return false;
  uint64_t hash;
  std::memcpy(&hash, bytes.data() + head, 8);
  std::string_view rest = std::string_view(bytes).substr(head + 8);
  if (hash != HashBytes(rest)) return false;
  Reader in(rest);
  std::string storedKey = in.String();
  std::string library = in.String();
  std::string libraryState = in.String();
  if (!in.ok() || storedKey != key || library.empty() || PathState(library) != libraryState) return false;
  if (!DecodeFace(in.Rest(), font)) return false;
  font.keptKey = key;
  font.sourcePending = true;
  return true;
}

void KeptFaces::Changed(const RealizedFont& font) {
  if (font.keptKey.empty() || std::find(changed_.begin(), changed_.end(), &font) != changed_.end()) return;
  changed_.push_back(&font);
}

void KeptFaces::Write() {
  if (changed_.empty()) return;
  std::vector<const RealizedFont*> changed;
  changed.swap(changed_);
  const std::string folder = FacesFolder();
  // What made the glyphs: a changed font has opened its face, so FreeType is loaded.
  const std::string library = LoadedFile("libfreetype.so.6");
  if (folder.empty() || library.empty()) return;
  const std::string libraryState = PathState(library);
  std::vector<std::string> written;
  for (const RealizedFont* font : changed) {
    std::string rest;
    PutString(rest, font->keptKey);
    PutString(rest, library);
    PutString(rest, libraryState);
    rest += EncodeFace(*font);
    uint64_t hash = HashBytes(rest);
    std::string bytes = kMagic;
    Put(bytes, hash);
    bytes += rest;
    written.push_back(FileNameOf(font->keptKey));
    WriteCacheFile(folder, written.back(), bytes);
  }
  // Every size of every face a user ever drew would otherwise stay.
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  closedir(dir);
  if (names.size() <= kMostKeptFaces) return;
  for (const std::string& name : names)
    if (std::find(written.begin(), written.end(), name) == written.end()) unlink((folder + "/" + name).c_str());
}

}  // namespace win16::font
