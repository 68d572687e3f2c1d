// Hit maps of any content: refused with an error naming the entry, or read and searched as
// LOCATEKDX searches a block, never a fault, with nothing left behind.
#include "fuzz/support.h"
#include "frontend/errors.h"
#include "frontend/hitmap.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win16::FaultTrap trap;
  try {
    auto entries = kdxfront::ReadHitMap(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (entries.size() > static_cast<size_t>(kdxfront::kMaxHitMapEntries)) std::abort();
    for (int16_t at : {int16_t(-1), int16_t(0), int16_t(5), int16_t(100), int16_t(32767)})
      kdxfront::LocateInEntries(entries, at, static_cast<int16_t>(at / 2));
  } catch (const kdxfront::Error&) {
  }
  fuzz::CheckBaseline("hit_map_fuzz");
  return 0;
}
