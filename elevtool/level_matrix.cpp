/*
 * Keeps a level's five per-post arrays in one reserved block, with raw pointers into it that are
 * set, moved and cleared together with the block. Allocate empties the matrix first and fills in
 * sizes and pointers only once the memory is held, so a failed call leaves it empty.
 */
#include "elevtool/level_matrix.h"

namespace elevtool {

namespace {

/// Arrays start on cache-line boundaries.
std::size_t RoundUp(std::size_t bytes) { return (bytes + 63) / 64 * 64; }

}  // namespace

LevelMatrix& LevelMatrix::operator=(LevelMatrix&& other) noexcept {
  if (this != &other) {
    Release();
    // The source is reset to zero sizes and null pointers, so it reads as empty. The pointers are
    // taken over unchanged, which relies on the block keeping its address when memory_ moves.
    across_ = std::exchange(other.across_, 0);
    down_ = std::exchange(other.down_, 0);
    count_ = std::exchange(other.count_, 0);
    memory_ = std::move(other.memory_);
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
  // A 3 x 3 level has 9 posts: 36, 18 and 9 bytes each round up to 64, 320 in all.
  const std::size_t textureBytes = RoundUp(count * sizeof(std::uint32_t));
  const std::size_t elevationBytes = RoundUp(count * sizeof(std::int16_t));
  const std::size_t byteArray = RoundUp(count);
  const std::size_t bytes = textureBytes + elevationBytes + 3 * byteArray;
  // Reserved memory comes zeroed, so a fresh matrix needs no pass of its own.
  if (!memory_.Reserve(bytes)) return false;
  std::uint8_t* base = memory_.Data();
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
  memory_.Release();
  textureIds_ = nullptr;
  elevations_ = nullptr;
  colours_ = headings_ = tilts_ = nullptr;
  across_ = down_ = 0;
  count_ = 0;
}

}  // namespace elevtool
