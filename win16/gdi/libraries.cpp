// FreeType, fontconfig and ISA-L, opened when the layer first realises a font or writes a PNG:
// a program that draws no text and writes no picture does not pay for loading them at start-up.
// Each function the layer calls is defined here under its own name and forwards to the library's;
// the linker's export list keeps these names inside the layer.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_SIZES_H
#include FT_ADVANCES_H
#include FT_SYNTHESIS_H
#include FT_TRIGONOMETRY_H
#include FT_TRUETYPE_TABLES_H
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace {

// The libraries by their ABI names, found as the dynamic linker finds a program's libraries.
enum Library { kFreeType, kFontconfig, kIsal };
// Indexed by Library, so the names must stay in the enumerators' order: kFontconfig is 1 and picks
// libfontconfig.so.1. The number at the end of each name is the ABI version, which has to agree
// with the headers included above, as calls go through types taken from those headers. A further
// library needs an enumerator, a name here and its own case in Handle.
constexpr const char* kNames[] = {"libfreetype.so.6", "libfontconfig.so.1", "libisal.so.2"};

// A library that cannot be opened ends the program as the dynamic linker would at start-up,
// keeping what it printed before.
[[noreturn]] void Missing(const char* what) {
  // dlerror clears its message as it returns it, so it is read once and kept; a second call would
  // give null. It may be null even here, and "not found" then keeps a null pointer away from %s.
  const char* why = dlerror();
  std::fprintf(stderr, "win16: cannot load %s: %s\n", what, why ? why : "not found");
  // Null flushes every open output stream. _exit does not flush stdio, so without this, text still
  // buffered for a pipe or a file would be lost.
  std::fflush(nullptr);
  // Ends the process without running atexit handlers or static destructors, since this can be
  // reached deep inside a drawing call and in the middle of initialising a static. 127 is also the
  // status a shell gives for a command it cannot find.
  _exit(127);
}

// Never returns null, because Missing does not return. The handle is never closed, so function
// pointers found through it stay valid until the process ends.
void* Open(Library library) {
  // RTLD_LAZY leaves the library's own function references to be bound when first used. RTLD_LOCAL
  // keeps its symbols out of the global scope, so they are reached through this handle.
  void* handle = dlopen(kNames[library], RTLD_LAZY | RTLD_LOCAL);
  if (!handle) Missing(kNames[library]);
  return handle;
}

// Each opened on the first call into it.
void* Handle(Library library) {
  // Each library has a static of its own. A single one initialised from the parameter would keep
  // the first library asked for and return it for the other two as well. The language runs such an
  // initialiser once, even when threads make the first call together.
  switch (library) {
    case kFreeType: {
      static void* const handle = Open(kFreeType);
      return handle;
    }
    case kFontconfig: {
      static void* const handle = Open(kFontconfig);
      return handle;
    }
    // Leaves the switch for the return below it, so that every path through the function ends in a
    // return.
    case kIsal:
      break;
  }
  static void* const handle = Open(kIsal);
  return handle;
}

// Function is the pointer type of the header's declaration, which the forwarders pass as decltype.
// The result is never null, so they call it unchecked.
template <class Function>
Function Find(Library library, const char* name) {
  // Asking for the handle opens the library if this is the first call into it. The search starts
  // at that library and not in the whole program, where the forwarder of the same name could be
  // found and would end up calling itself.
  void* symbol = dlsym(Handle(library), name);
  // A library that opens but lacks this function ends the program here, at the first call of that
  // function; the message then names the function in place of the library.
  if (!symbol) Missing(name);
  // dlsym knows nothing of types, so the cast is right only as far as the loaded library agrees
  // with the header. POSIX guarantees that a function's address survives the trip through void*.
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

// Each definition must match the header's declaration, or the compiler refuses it.
#define WIN16_FORWARD(library, result, name, parameters, arguments)                    \
  extern "C" result name parameters {                                                 \
    static const auto real = Find<decltype(&::name)>(library, #name);                 \
    return real arguments;                                                            \
  }

// The first call looks up the real function by its stringised name, here "FT_Init_FreeType", and
// keeps it in the static; later calls go straight through the pointer. Parameters and arguments
// are each wrapped in parentheses so that their commas do not split the macro's own arguments. The
// two lists must keep the same order: swapping width and height in FT_Set_Pixel_Sizes would still
// compile. Functions returning void fit the same macro, as C++ lets them return a void expression.
WIN16_FORWARD(kFreeType, FT_Error, FT_Init_FreeType, (FT_Library * library), (library))
WIN16_FORWARD(kFreeType, FT_Error, FT_Done_FreeType, (FT_Library library), (library))
WIN16_FORWARD(kFreeType, FT_Error, FT_Property_Set,
              (FT_Library library, const FT_String* module, const FT_String* property, const void* value),
              (library, module, property, value))
WIN16_FORWARD(kFreeType, FT_Error, FT_New_Face, (FT_Library library, const char* path, FT_Long index, FT_Face* face),
              (library, path, index, face))
WIN16_FORWARD(kFreeType, FT_Error, FT_Done_Face, (FT_Face face), (face))
WIN16_FORWARD(kFreeType, FT_Error, FT_New_Size, (FT_Face face, FT_Size* size), (face, size))
WIN16_FORWARD(kFreeType, FT_Error, FT_Done_Size, (FT_Size size), (size))
WIN16_FORWARD(kFreeType, FT_Error, FT_Activate_Size, (FT_Size size), (size))
WIN16_FORWARD(kFreeType, FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding))
WIN16_FORWARD(kFreeType, FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong code), (face, code))
WIN16_FORWARD(kFreeType, FT_Error, FT_Get_Advance, (FT_Face face, FT_UInt glyph, FT_Int32 flags, FT_Fixed* advance),
              (face, glyph, flags, advance))
WIN16_FORWARD(kFreeType, FT_Error, FT_Get_BDF_Property, (FT_Face face, const char* name, BDF_PropertyRec* property),
              (face, name, property))
WIN16_FORWARD(kFreeType, void*, FT_Get_Sfnt_Table, (FT_Face face, FT_Sfnt_Tag tag), (face, tag))
WIN16_FORWARD(kFreeType, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt width, FT_UInt height),
              (face, width, height))
WIN16_FORWARD(kFreeType, FT_Error, FT_Select_Size, (FT_Face face, FT_Int strike), (face, strike))
WIN16_FORWARD(kFreeType, void, FT_Set_Transform, (FT_Face face, FT_Matrix* matrix, FT_Vector* delta),
              (face, matrix, delta))
WIN16_FORWARD(kFreeType, FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph, FT_Int32 flags), (face, glyph, flags))
WIN16_FORWARD(kFreeType, FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode), (slot, mode))
WIN16_FORWARD(kFreeType, void, FT_GlyphSlot_Embolden, (FT_GlyphSlot slot), (slot))
WIN16_FORWARD(kFreeType, void, FT_Matrix_Multiply, (const FT_Matrix* a, FT_Matrix* b), (a, b))
WIN16_FORWARD(kFreeType, void, FT_Vector_Unit, (FT_Vector * vector, FT_Angle angle), (vector, angle))

WIN16_FORWARD(kFontconfig, FcConfig*, FcInitLoadConfig, (void), ())
WIN16_FORWARD(kFontconfig, FcConfig*, FcConfigCreate, (void), ())
WIN16_FORWARD(kFontconfig, void, FcConfigDestroy, (FcConfig * config), (config))
WIN16_FORWARD(kFontconfig, FcBool, FcConfigParseAndLoadFromMemory,
              (FcConfig * config, const FcChar8* buffer, FcBool complain), (config, buffer, complain))
WIN16_FORWARD(kFontconfig, FcBool, FcConfigBuildFonts, (FcConfig * config), (config))
WIN16_FORWARD(kFontconfig, FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* pattern, FcMatchKind kind),
              (config, pattern, kind))
WIN16_FORWARD(kFontconfig, void, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
WIN16_FORWARD(kFontconfig, FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* pattern, FcResult* result),
              (config, pattern, result))
WIN16_FORWARD(kFontconfig, FcFontSet*, FcFontList, (FcConfig * config, FcPattern* pattern, FcObjectSet* objects),
              (config, pattern, objects))
WIN16_FORWARD(kFontconfig, void, FcFontSetDestroy, (FcFontSet * set), (set))
WIN16_FORWARD(kFontconfig, FcObjectSet*, FcObjectSetVaBuild, (const char* first, va_list rest), (first, rest))
WIN16_FORWARD(kFontconfig, void, FcObjectSetDestroy, (FcObjectSet * objects), (objects))
WIN16_FORWARD(kFontconfig, FcPattern*, FcPatternCreate, (void), ())
WIN16_FORWARD(kFontconfig, void, FcPatternDestroy, (FcPattern * pattern), (pattern))
WIN16_FORWARD(kFontconfig, FcBool, FcPatternAddBool, (FcPattern * pattern, const char* object, FcBool value),
              (pattern, object, value))
WIN16_FORWARD(kFontconfig, FcBool, FcPatternAddInteger, (FcPattern * pattern, const char* object, int value),
              (pattern, object, value))
WIN16_FORWARD(kFontconfig, FcBool, FcPatternAddString, (FcPattern * pattern, const char* object, const FcChar8* value),
              (pattern, object, value))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetString,
              (const FcPattern* pattern, const char* object, int n, FcChar8** value), (pattern, object, n, value))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetInteger, (const FcPattern* pattern, const char* object, int n, int* value),
              (pattern, object, n, value))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetDouble,
              (const FcPattern* pattern, const char* object, int n, double* value), (pattern, object, n, value))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetCharSet,
              (const FcPattern* pattern, const char* object, int n, FcCharSet** value), (pattern, object, n, value))
WIN16_FORWARD(kFontconfig, FcBool, FcCharSetHasChar, (const FcCharSet* set, FcChar32 c), (set, c))

WIN16_FORWARD(kFontconfig, FcFontSet*, FcConfigGetFonts, (FcConfig * config, FcSetName set), (config, set))
WIN16_FORWARD(kFontconfig, FcStrList*, FcConfigGetConfigDirs, (FcConfig * config), (config))
WIN16_FORWARD(kFontconfig, FcStrList*, FcConfigGetFontDirs, (FcConfig * config), (config))
WIN16_FORWARD(kFontconfig, FcStrList*, FcConfigGetCacheDirs, (FcConfig * config), (config))
WIN16_FORWARD(kFontconfig, FcChar8*, FcStrListNext, (FcStrList * list), (list))
WIN16_FORWARD(kFontconfig, void, FcStrListDone, (FcStrList * list), (list))
WIN16_FORWARD(kFontconfig, FcFontSet*, FcFontSetCreate, (void), ())
WIN16_FORWARD(kFontconfig, FcBool, FcFontSetAdd, (FcFontSet * set, FcPattern* font), (set, font))
WIN16_FORWARD(kFontconfig, FcPattern*, FcFontSetMatch,
              (FcConfig * config, FcFontSet** sets, int count, FcPattern* pattern, FcResult* result),
              (config, sets, count, pattern, result))
WIN16_FORWARD(kFontconfig, void, FcPatternReference, (FcPattern * pattern), (pattern))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetBool, (const FcPattern* pattern, const char* object, int n, FcBool* value),
              (pattern, object, n, value))
WIN16_FORWARD(kFontconfig, FcResult, FcPatternGetWithBinding,
              (const FcPattern* pattern, const char* object, int n, FcValue* value, FcValueBinding* binding),
              (pattern, object, n, value, binding))
WIN16_FORWARD(kFontconfig, void, FcPatternIterStart, (const FcPattern* pattern, FcPatternIter* iter), (pattern, iter))
WIN16_FORWARD(kFontconfig, FcBool, FcPatternIterNext, (const FcPattern* pattern, FcPatternIter* iter), (pattern, iter))
WIN16_FORWARD(kFontconfig, FcBool, FcPatternIterIsValid, (const FcPattern* pattern, FcPatternIter* iter), (pattern, iter))
WIN16_FORWARD(kFontconfig, const char*, FcPatternIterGetObject, (const FcPattern* pattern, FcPatternIter* iter),
              (pattern, iter))

// The one variadic function goes through its va_list form.
extern "C" FcObjectSet* FcObjectSetBuild(const char* first, ...) {
  // C++ cannot pass an ellipsis on to another function, so the macro does not fit here and the
  // arguments travel as a va_list.
  va_list rest;
  // The list begins after `first`: for ("family", "file", nullptr) it yields "file" and then the
  // null, while "family" is handed over separately. The closing null is the caller's duty, as
  // nothing else marks the end.
  va_start(rest, first);
  // Goes through the forwarder above, which opens fontconfig if need be. The result is held in a
  // variable because va_end has to run before the return.
  FcObjectSet* objects = FcObjectSetVaBuild(first, rest);
  va_end(rest);
  // The set belongs to the caller, who releases it with FcObjectSetDestroy.
  return objects;
}

// A stream must go through isal_deflate_init before its first isal_deflate. Its state lives in the
// caller's struct, laid out by the header, and both calls have to be given the same one. For
// crc32_gzip_refl, `crc` is 0 at the start and the previous result when data continues, so a
// checksum can be built up over several pieces.
WIN16_FORWARD(kIsal, void, isal_deflate_init, (isal_zstream * stream), (stream))
WIN16_FORWARD(kIsal, int, isal_deflate, (isal_zstream * stream), (stream))
WIN16_FORWARD(kIsal, uint32_t, crc32_gzip_refl, (uint32_t crc, const unsigned char* data, uint64_t size),
              (crc, data, size))
