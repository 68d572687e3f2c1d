// The table of metafile records: each fixed record's words in Windows' order, read back into the
// call's arguments, and the lengths the player refuses.
#include "win16/gdi/metafile.h"
#include "win16/gdi/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace win16::gdi {
namespace {

TEST(MetafileRecords, ArgumentsLieAsWindowsStoresThem) {
  struct Case {
    const char* name;
    WORD function;
    std::vector<int16_t> args;
    std::vector<WORD> params;
  };
  const Case cases[] = {
      {"last to first", META_RECTANGLE, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"two arguments", META_MOVETO, {-5, 7}, {7, static_cast<WORD>(-5)}},
      {"a colour alone", META_SETTEXTCOLOR, {0x2211, 0x0033}, {0x2211, 0x0033}},
      {"the colour first, low word first", META_SETPIXEL, {10, 20, 0x00FF, 0x0012}, {0x00FF, 0x0012, 20, 10}},
      {"the raster operation first", META_PATBLT, {1, 2, 30, 40, 0x0021, 0x00F0}, {0x0021, 0x00F0, 40, 30, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MetaRecordType* type = FindMetaRecord(c.function);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->words, c.args.size());
    EXPECT_EQ(MetaParams(*type, c.args.data()), c.params);
  }
}

TEST(MetafileRecords, EveryFixedRecordReadsBackItsArguments) {
  for (const MetaRecordType& type : MetaRecordTypes()) {
    if (type.layout == MetaLayout::Own) continue;
    SCOPED_TRACE(type.function);
    std::vector<int16_t> args(type.words);
    for (size_t i = 0; i < args.size(); ++i) args[i] = static_cast<int16_t>(100 * (i + 1) - 350);
    std::vector<WORD> params = MetaParams(type, args.data());
    ASSERT_EQ(params.size(), type.words);
    int16_t back[kMetaMaxArgs] = {};
    MetaArgs(type, params.data(), back);
    EXPECT_EQ(std::vector<int16_t>(back, back + type.words), args);
  }
}

// A metafile of one record with `words` parameter words, all zero.
std::vector<uint8_t> OneRecord(WORD function, size_t words) {
  std::vector<uint8_t> bits;
  auto put = [&](WORD w) {
    bits.push_back(LOBYTE(w));
    bits.push_back(HIBYTE(w));
  };
  DWORD total = kMetaHeaderWords + 3 + static_cast<DWORD>(words) + 3;
  for (WORD w : {WORD{1}, kMetaHeaderWords, kMetaVersion, LOWORD(total), HIWORD(total), WORD{0}, WORD{6}, WORD{0}, WORD{0}})
    put(w);
  put(LOWORD(3 + words));
  put(HIWORD(3 + words));
  put(function);
  for (size_t i = 0; i < words; ++i) put(0);
  for (WORD w : {WORD{3}, WORD{0}, META_EOF}) put(w);
  return bits;
}

// A record shorter than its table's words is refused; a fixed one of its full length plays.
TEST(MetafileRecords, ARecordShortOfItsWordsIsRefused) {
  HDC dc = CreateCompatibleDC(0);
  for (const MetaRecordType& type : MetaRecordTypes()) {
    SCOPED_TRACE(type.function);
    if (type.layout != MetaLayout::Own) {
      EXPECT_TRUE(PlayMetaBits(dc, OneRecord(type.function, type.words)));
    }
    if (type.words > 0) {
      EXPECT_FALSE(PlayMetaBits(dc, OneRecord(type.function, type.words - 1u)));
    }
  }
  DeleteDC(dc);
}

}  // namespace
}  // namespace win16::gdi
