#include "elevtool/level_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "elevtool/parallel.h"

namespace elevtool {

namespace {

/// Pieces in which the file is read, by several threads at once.
constexpr std::uint64_t kPiece = 16u << 20;

}  // namespace

LevelImage& LevelImage::operator=(LevelImage&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    stamp_ = other.stamp_;
  }
  return *this;
}

bool LevelImage::Read(const TerrainFile& file, std::uint64_t size) {
  Release();
  if (size == 0) return true;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return false;
  ::madvise(memory, size, MADV_HUGEPAGE);
  data_ = static_cast<std::uint8_t*>(memory);
  size_ = size;
  stamp_ = file.GetStamp();
  std::atomic<bool> failed{false};
  ParallelFor((size + kPiece - 1) / kPiece, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && !failed; ++k) {
      std::uint64_t begin = k * kPiece, piece = std::min(kPiece, size - begin);
      if (!file.ReadAt(begin, data_ + begin, static_cast<std::size_t>(piece))) failed = true;
    }
  });
  if (failed) {
    Release();
    return false;
  }
  return true;
}

bool LevelImage::Write(const TerrainFile& file, std::uint64_t begin, std::uint64_t end) const {
  return file.WriteAt(begin, data_ + begin, static_cast<std::size_t>(end - begin));  // WriteAt loops to the end
}

bool LevelImage::Matches(const TerrainFile& file, std::uint64_t size) const {
  return data_ != nullptr && size <= size_ && file.GetStamp() == stamp_;
}

void LevelImage::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  stamp_ = {};
}

}  // namespace elevtool
