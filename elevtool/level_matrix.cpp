#include "elevtool/level_matrix.h"

#include <new>

namespace elevtool {

template <typename T>
static std::unique_ptr<T[]> Zeroed(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

bool LevelMatrix::Allocate(int postsAcross, int postsDown) {
  Release();
  if (postsAcross <= 0 || postsDown <= 0) return false;
  std::size_t count = static_cast<std::size_t>(postsAcross) * static_cast<std::size_t>(postsDown);
  textureIds_ = Zeroed<std::uint32_t>(count);
  elevations_ = Zeroed<std::int16_t>(count);
  colours_ = Zeroed<std::uint8_t>(count);
  headings_ = Zeroed<std::uint8_t>(count);
  tilts_ = Zeroed<std::uint8_t>(count);
  if (!textureIds_ || !elevations_ || !colours_ || !headings_ || !tilts_) {
    Release();
    return false;
  }
  across_ = postsAcross;
  down_ = postsDown;
  count_ = count;
  return true;
}

void LevelMatrix::Release() {
  textureIds_.reset();
  elevations_.reset();
  colours_.reset();
  headings_.reset();
  tilts_.reset();
  across_ = down_ = 0;
  count_ = 0;
}

}  // namespace elevtool
