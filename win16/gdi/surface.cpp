// Surfaces: pixel stores shared by whole-surface copies, and the spare memory of dropped ones.
#include "win16/gdi/gdi.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Pixel memory of surfaces just dropped, for the next ones: a host that makes an off-screen bitmap
// at every paint reuses it instead of having fresh pages faulted in each time. Small surfaces and
// copies of pixels are vectors: two are kept, and one large vector, the last, up to the largest
// picture kdx draws (8000 x 4000). Large surfaces are mappings, kept alike (below).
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

// A large surface's memory is a mapping of its own in whole 2 MB blocks, aligned and advised to
// the kernel as huge pages: where the system has them, one fault maps each block, where 4 KB pages
// cost a fault each, the most time a small chart spends in the kernel. Its pages are mapped in one
// call before the first write, not as the fill reaches them.
constexpr size_t kLargePixels = size_t{1} << 18;  // 1 MB
constexpr size_t kHugePage = size_t{2} << 20;

struct Mapping {
  void* base = nullptr;
  size_t bytes = 0;
};

std::vector<Mapping>& SpareMappings() {
  static std::vector<Mapping>& spare = *new std::vector<Mapping>;
  return spare;
}

void Unmap(const Mapping& m) { munmap(m.base, m.bytes); }

// The last two dropped, as the spare vectors are, and none larger than the largest picture.
void KeepSpareMapping(Mapping m) {
  if (m.bytes > kMaxLargeSparePixels * sizeof(uint32_t)) return Unmap(m);
  std::vector<Mapping>& spare = SpareMappings();
  if (spare.size() == kSpareBuffers) {
    Unmap(spare.front());
    spare.erase(spare.begin());
  }
  spare.push_back(m);
}

Mapping NewMapping(size_t n) {
  size_t bytes = (n * sizeof(uint32_t) + kHugePage - 1) & ~(kHugePage - 1);
  std::vector<Mapping>& spare = SpareMappings();
  for (size_t i = 0; i < spare.size(); ++i) {
    if (spare[i].bytes >= bytes && spare[i].bytes <= 2 * bytes) {
      Mapping taken = spare[i];
      spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
      return taken;
    }
  }
  // Mapped one block over and cut to a block's boundary at both ends.
  void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return {};
  auto start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (size_t tail = start + bytes + kHugePage - (aligned + bytes)) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* base = reinterpret_cast<void*>(aligned);
  // Both only hints: without huge pages the blocks take 4 KB pages, without populating the fill
  // faults them in.
  madvise(base, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(base, bytes, MADV_POPULATE_WRITE);
#endif
  return {base, bytes};
}

// A store of n pixels whose content is whatever its memory held before.
std::shared_ptr<PixelStore> NewStore(size_t n) {
  auto store = std::make_shared<PixelStore>();
  if (n >= kLargePixels) {
    Mapping m = NewMapping(n);
    if (m.base) {
      store->mapping = m.base;
      store->mappingBytes = m.bytes;
      store->data = static_cast<uint32_t*>(m.base);
      return store;
    }
  }
  store->pixels = TakeSparePixels(n);
  store->pixels.resize(n);
  store->data = store->pixels.data();
  return store;
}

}  // namespace

PixelStore::~PixelStore() {
  if (mapping) KeepSpareMapping({mapping, mappingBytes});
  else KeepSparePixels(std::move(pixels));
}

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
  data_ = store_->data;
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
  std::memcpy(copy->data, data_, n * sizeof(uint32_t));
  store_ = std::move(copy);
  data_ = store_->data;
}

void Surface::Discard() {
  owned_ = true;
  pending_ = false;
  if (!Shared()) return;
  store_ = NewStore(static_cast<size_t>(width) * height);
  data_ = store_->data;
}

}  // namespace win16::gdi
