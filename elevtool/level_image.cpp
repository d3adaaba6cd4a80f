/*
 * Holds the first bytes of a level file in memory, so that blocks can be decoded from it or
 * encoded into it and a span written back at the same offsets. Read records the file's stamp, and
 * Matches later compares it to tell whether the bytes may be reused.
 */
#include "elevtool/level_image.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/parallel.h"

namespace elevtool {

namespace {

/// Pieces in which the file is read, by several threads at once.
constexpr std::uint64_t kPiece = 16u << 20;

}  // namespace

LevelImage& LevelImage::operator=(LevelImage&& other) noexcept {
  if (this != &other) {
    Release();
    memory_ = std::move(other.memory_);
    stamp_ = other.stamp_;
  }
  return *this;
}

bool LevelImage::Read(const TerrainFile& file, std::uint64_t size, platform::Progress* stop) {
  Release();
  if (size == 0) return true;
  if (!memory_.Reserve(static_cast<std::size_t>(size))) return false;
  std::uint8_t* data = memory_.Data();
  // Taken before the first byte is read, so a change during the read makes a later Matches fail.
  stamp_ = file.GetStamp();
  std::atomic<bool> failed{false};
  // Rounded up: 40 MiB gives three pieces, the last of 8 MiB.
  platform::ParallelFor((size + kPiece - 1) / kPiece, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && !failed; ++k) {
      if (stop != nullptr && stop->CancelRequested()) {
        // Shared by the threads, so the others give up before their next piece.
        failed = true;
        break;
      }
      std::uint64_t begin = k * kPiece, piece = std::min(kPiece, size - begin);
      if (!file.ReadAt(begin, data + begin, static_cast<std::size_t>(piece))) failed = true;
    }
  });
  if (failed) {
    Release();
    return false;
  }
  return true;
}

bool LevelImage::Write(const TerrainFile& file, std::uint64_t begin, std::uint64_t end) const {
  // WriteAt loops to the end
  return file.WriteAt(begin, memory_.Data() + begin, static_cast<std::size_t>(end - begin));
}

bool LevelImage::Matches(const TerrainFile& file, std::uint64_t size) const {
  return memory_.Data() != nullptr && size <= memory_.Size() && file.GetStamp() == stamp_;
}

void LevelImage::Release() {
  memory_.Release();
  stamp_ = {};
}

}  // namespace elevtool
