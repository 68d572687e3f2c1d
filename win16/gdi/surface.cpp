// Surfaces: pixel stores shared by whole-surface copies, and the spare memory of dropped ones.
#include "win16/gdi/gdi.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Pixel memory of surfaces just dropped, for the next ones: a host that makes an off-screen bitmap
// at every paint reuses it instead of having fresh pages faulted in each time. Past the C
// library's largest mapping threshold (32 MB) every allocation is a fresh mapping, so a large
// store, too, is kept: one, the last, up to the largest picture kdx draws (8000 x 4000).
constexpr size_t kSpareBuffers = 2;
constexpr size_t kMaxSparePixels = size_t{1} << 21;        // 8 MB
constexpr size_t kMaxLargeSparePixels = size_t{1} << 25;  // 128 MB

std::vector<std::vector<uint32_t>>& SparePixels() {
  static std::vector<std::vector<uint32_t>>& spare = *new std::vector<std::vector<uint32_t>>;
  return spare;
}

void KeepSparePixels(std::vector<uint32_t>&& pixels) {
  size_t capacity = pixels.capacity();
  if (capacity == 0 || capacity > kMaxLargeSparePixels) return;
  std::vector<std::vector<uint32_t>>& spare = SparePixels();
  if (capacity > kMaxSparePixels) {
    // The one large spare: the last one dropped takes the place of any other.
    std::erase_if(spare, [](const std::vector<uint32_t>& s) { return s.capacity() > kMaxSparePixels; });
  } else if (std::count_if(spare.begin(), spare.end(),
                           [](const std::vector<uint32_t>& s) { return s.capacity() <= kMaxSparePixels; }) ==
             kSpareBuffers) {
    spare.erase(std::find_if(spare.begin(), spare.end(),
                             [](const std::vector<uint32_t>& s) { return s.capacity() <= kMaxSparePixels; }));
  }
  spare.push_back(std::move(pixels));
}

// Fresh memory of a large surface has its pages mapped in one call before it is first written,
// instead of one fault per page as the fill reaches it.
void MapPagesAhead(std::vector<uint32_t>& pixels, size_t n) {
  constexpr size_t kLarge = size_t{1} << 18;  // pixels: 1 MB
  if (n < kLarge || pixels.capacity() >= n) return;
  pixels.reserve(n);
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = 4096;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(pixels.data()) + page - 1) & ~(page - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(pixels.data() + n) & ~(page - 1);
  // Only a hint: where the kernel does not know it, the fill faults the pages in as before.
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

// A store of n pixels whose content is whatever its memory held before.
std::shared_ptr<PixelStore> NewStore(size_t n) {
  auto store = std::make_shared<PixelStore>();
  store->pixels = TakeSparePixels(n);
  MapPagesAhead(store->pixels, n);
  store->pixels.resize(n);
  return store;
}

}  // namespace

PixelStore::~PixelStore() { KeepSparePixels(std::move(pixels)); }

std::vector<uint32_t> TakeSparePixels(size_t n) {
  std::vector<std::vector<uint32_t>>& spare = SparePixels();
  // Only memory of about this size, so a small surface does not keep a large block.
  for (size_t i = 0; i < spare.size(); ++i) {
    if (spare[i].capacity() >= n && spare[i].capacity() <= 2 * n + 1024) {
      std::vector<uint32_t> taken = std::move(spare[i]);
      spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
      return taken;
    }
  }
  return {};
}

Surface::Surface(int32_t w, int32_t h, bool monochrome, uint32_t fill)
    : width(w), height(h), mono(monochrome) {
  size_t n = static_cast<size_t>(w) * h;
  store_ = NewStore(n);
  data_ = store_->pixels.data();
  fill_ = Map(fill);
  pending_ = n > 0;
  owned_ = !pending_;
}

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  mono = other.mono;
  store_ = std::move(other.store_);
  data_ = other.data_;
  owned_ = other.owned_;
  pending_ = other.pending_;
  fill_ = other.fill_;
  other.width = other.height = 0;
  other.mono = false;
  other.data_ = nullptr;
  other.owned_ = true;
  other.pending_ = false;
  return *this;
}

uint32_t Surface::Map(COLORREF color) const {
  color &= 0x00FFFFFF;
  if (!mono) return color;
  // Nearest of black and white by average intensity, as a monochrome device shows colours.
  int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
  return sum >= 384 ? 0x00FFFFFF : 0;
}

void Surface::Share(Surface& other) {
  if (this == &other || other.store_ == store_) return;
  // A fill written later into a shared store would land in both.
  if (other.pending_) other.FillPending();
  pending_ = false;
  store_ = other.store_;
  data_ = other.data_;
  owned_ = other.owned_ = false;
}

void Surface::Own() {
  owned_ = true;
  if (pending_) FillPending();
  if (!Shared()) return;
  size_t n = static_cast<size_t>(width) * height;
  std::shared_ptr<PixelStore> copy = NewStore(n);
  std::memcpy(copy->pixels.data(), data_, n * sizeof(uint32_t));
  store_ = std::move(copy);
  data_ = store_->pixels.data();
}

void Surface::Discard() {
  owned_ = true;
  pending_ = false;
  if (!Shared()) return;
  store_ = NewStore(static_cast<size_t>(width) * height);
  data_ = store_->pixels.data();
}

}  // namespace win16::gdi
