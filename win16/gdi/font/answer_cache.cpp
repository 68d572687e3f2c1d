// The mapper's outline answers kept between runs, in the user's cache folder, beside the state of
// everything fontconfig's answer depends on: its library, each font and cache folder it read or
// looked for, the settings that name them. A run that finds all of them as they were takes the
// answers and never loads fontconfig; any change, and fontconfig is asked as before.
#include "win16/gdi/font/font_internal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace win16::font {

bool KeepingFonts() {
  const char* setting = std::getenv("KDX_FONT_CACHE");
  return !setting || std::strcmp(setting, "0") != 0;
}

// $XDG_CACHE_HOME/kdx, or ~/.cache/kdx; empty without either.
std::string FontCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/kdx";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/kdx";
  return {};
}

// A path's state as far as a change to it can show: absent, or its identity, size and times.
std::string PathState(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "-";
  char text[160];
  std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%ld:%lld.%ld", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
                st.st_ctim.tv_nsec);
  return text;
}

std::string ReadCacheFile(const std::string& path, off_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
    close(fd);
    return {};
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  for (ssize_t n; have < text.size() && (n = read(fd, text.data() + have, text.size() - have)) > 0;)
    have += static_cast<size_t>(n);
  close(fd);
  text.resize(have);
  return text;
}

// Written whole under a fresh name and renamed into place, so a reader sees the old file or the
// new one; a file that cannot be written is no error, only a slower next run.
bool WriteCacheFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  std::string temporary = folder + "/." + name + "-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (written && rename(temporary.c_str(), (folder + "/" + name).c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

std::string LoadedFile(const char* soname) {
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return {};
  link_map* map = nullptr;
  std::string file;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) file = map->l_name;
  dlclose(handle);
  return file;
}

namespace {

constexpr const char* kFormat = "kdx-font-answers 1";
constexpr off_t kLargestFile = 1 << 20;

// What names the folders fontconfig reads, and which library it is.
constexpr const char* kSettings[] = {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME", "FONTCONFIG_SYSROOT",
                                     "LD_LIBRARY_PATH", "LD_PRELOAD"};

// The lines that must match exactly: the format, the settings and the configuration's text.
std::string Header(const std::string& configuration) {
  std::string header = std::string(kFormat) + "\n";
  for (const char* name : kSettings) {
    const char* value = std::getenv(name);
    header += "setting ";
    header += name;
    if (value) {
      header += '=';
      header += value;
    }
    header += '\n';
  }
  char line[64];
  std::snprintf(line, sizeof line, "configuration %016llx\n",
                static_cast<unsigned long long>(HashBytes(configuration)));
  return header + line;
}

struct Stored {
  bool valid = false;
  std::vector<std::string> paths;  // checked when read: each is as it was
  std::map<std::string, FontChoice> answers;
};

// "answer KEY\tFILE\tINDEX\tFAMILY\tBOLD\tITALIC"
bool ParseAnswer(const std::string& rest, Stored& stored) {
  std::vector<std::string> fields;
  std::stringstream in(rest);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  if (fields.size() != 6 || fields[1].empty()) return false;
  FontChoice choice;
  choice.file = fields[1];
  choice.index = std::atoi(fields[2].c_str());
  choice.fileFamily = fields[3];
  choice.fileBold = fields[4] == "1";
  choice.fileItalic = fields[5] == "1";
  stored.answers[fields[0]] = choice;
  return true;
}

// The file as this run finds it: valid only when whole, of this configuration and settings, and
// with every path it names in the state it names.
Stored Read(const std::string& configuration) {
  Stored stored;
  const std::string folder = FontCacheFolder();
  if (folder.empty()) return stored;
  const std::string text = ReadCacheFile(folder + "/font-answers", kLargestFile);
  const std::string header = Header(configuration);
  if (text.compare(0, header.size(), header) != 0) return stored;
  std::stringstream in(text.substr(header.size()));
  bool ended = false;
  for (std::string line; std::getline(in, line);) {
    if (ended) return stored;
    if (line == "end") {
      ended = true;
    } else if (line.rfind("path ", 0) == 0) {
      size_t tab = line.find('\t');
      if (tab == std::string::npos) return stored;
      std::string path = line.substr(tab + 1);
      if (PathState(path) != line.substr(5, tab - 5)) return stored;
      stored.paths.push_back(path);
    } else if (line.rfind("answer ", 0) != 0 || !ParseAnswer(line.substr(7), stored)) {
      return stored;
    }
  }
  stored.valid = ended && !stored.paths.empty();
  if (!stored.valid) stored.answers.clear();
  return stored;
}

Stored& TheStored(const std::string& configuration) {
  static Stored stored = Read(configuration);
  return stored;
}

void AddFolders(FcStrList* list, std::vector<std::string>& paths) {
  if (!list) return;
  while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
  FcStrListDone(list);
}

// Every path whose change could change fontconfig's answer: its library and the loader's cache
// that finds it, the font folders it read (a font added, removed or replaced changes its
// folder), those it was told of and did not find, and the folders of its own caches.
std::vector<std::string> PathsOf(FcConfig* config) {
  std::vector<std::string> paths = {"/etc/ld.so.cache"};
  std::string library = LoadedFile("libfontconfig.so.1");  // the library the answers came from
  if (library.empty()) return {};
  paths.push_back(library);
  AddFolders(FcConfigGetConfigDirs(config), paths);
  AddFolders(FcConfigGetFontDirs(config), paths);
  AddFolders(FcConfigGetCacheDirs(config), paths);
  return paths;
}

void Write(const std::string& configuration, const Stored& stored) {
  const std::string folder = FontCacheFolder();
  if (folder.empty()) return;
  std::string text = Header(configuration);
  for (const std::string& path : stored.paths) text += "path " + PathState(path) + "\t" + path + "\n";
  for (const auto& [key, c] : stored.answers)
    text += "answer " + key + "\t" + c.file + "\t" + std::to_string(c.index) + "\t" + c.fileFamily + "\t" +
            (c.fileBold ? "1" : "0") + "\t" + (c.fileItalic ? "1" : "0") + "\n";
  text += "end\n";
  WriteCacheFile(folder, "font-answers", text);
}

bool Unusable(const std::string& field) { return field.find_first_of("\t\n") != std::string::npos; }

}  // namespace

bool RecallOutline(const std::string& configuration, const std::string& key, FontChoice& choice) {
  if (!KeepingFonts()) return false;
  const Stored& stored = TheStored(configuration);
  auto it = stored.answers.find(key);
  if (!stored.valid || it == stored.answers.end()) return false;
  choice.file = it->second.file;
  choice.index = it->second.index;
  choice.fileFamily = it->second.fileFamily;
  choice.fileBold = it->second.fileBold;
  choice.fileItalic = it->second.fileItalic;
  return true;
}

void RememberOutline(FcConfig* config, const std::string& configuration, const std::string& key,
                     const FontChoice& choice) {
  if (!KeepingFonts() || !config || Unusable(key) || Unusable(choice.file) || Unusable(choice.fileFamily)) return;
  Stored& stored = TheStored(configuration);
  // Answers of a file that no longer holds are replaced, not added to.
  std::vector<std::string> paths = PathsOf(config);
  if (paths.empty()) return;
  if (!stored.valid || stored.paths != paths) {
    stored.answers.clear();
    stored.paths = paths;
    stored.valid = true;
  }
  stored.answers[key] = choice;
  Write(configuration, stored);
}

}  // namespace win16::font
