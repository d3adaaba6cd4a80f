#include "elevtool/level_matrix.h"

#include <sys/mman.h>

namespace elevtool {

namespace {

/// Arrays start on cache-line boundaries.
std::size_t RoundUp(std::size_t bytes) { return (bytes + 63) / 64 * 64; }

}  // namespace

LevelMatrix& LevelMatrix::operator=(LevelMatrix&& other) noexcept {
  if (this != &other) {
    Release();
    across_ = std::exchange(other.across_, 0);
    down_ = std::exchange(other.down_, 0);
    count_ = std::exchange(other.count_, 0);
    memory_ = std::exchange(other.memory_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    textureIds_ = std::exchange(other.textureIds_, nullptr);
    elevations_ = std::exchange(other.elevations_, nullptr);
    colours_ = std::exchange(other.colours_, nullptr);
    headings_ = std::exchange(other.headings_, nullptr);
    tilts_ = std::exchange(other.tilts_, nullptr);
  }
  return *this;
}

bool LevelMatrix::Allocate(int postsAcross, int postsDown) {
  Release();
  if (postsAcross <= 0 || postsDown <= 0) return false;
  const std::size_t count = static_cast<std::size_t>(postsAcross) * static_cast<std::size_t>(postsDown);
  const std::size_t textureBytes = RoundUp(count * sizeof(std::uint32_t));
  const std::size_t elevationBytes = RoundUp(count * sizeof(std::int16_t));
  const std::size_t byteArray = RoundUp(count);
  const std::size_t bytes = textureBytes + elevationBytes + 3 * byteArray;
  // Fresh anonymous pages come zeroed; large pages cut the cost of first touching a level
  // of several hundred megabytes.
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return false;
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  auto* base = static_cast<std::uint8_t*>(memory);
  memory_ = memory;
  bytes_ = bytes;
  textureIds_ = reinterpret_cast<std::uint32_t*>(base);
  elevations_ = reinterpret_cast<std::int16_t*>(base + textureBytes);
  colours_ = base + textureBytes + elevationBytes;
  headings_ = colours_ + byteArray;
  tilts_ = headings_ + byteArray;
  across_ = postsAcross;
  down_ = postsDown;
  count_ = count;
  return true;
}

void LevelMatrix::Release() {
  if (memory_ != nullptr) ::munmap(memory_, bytes_);
  memory_ = nullptr;
  bytes_ = 0;
  textureIds_ = nullptr;
  elevations_ = nullptr;
  colours_ = headings_ = tilts_ = nullptr;
  across_ = down_ = 0;
  count_ = 0;
}

}  // namespace elevtool
