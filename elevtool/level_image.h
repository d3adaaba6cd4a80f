#pragma once
// The bytes of a post-block file held in memory (on large pages where the system offers
// them), with the stamp of the file they were read from.

#include <cstdint>

#include "elevtool/level_files.h"
#include "platform/progress.h"
#include "platform/reserved_memory.h"

namespace elevtool {

class LevelImage {
 public:
  LevelImage() = default;
  ~LevelImage() { Release(); }
  LevelImage(LevelImage&& other) noexcept { *this = std::move(other); }
  LevelImage& operator=(LevelImage&& other) noexcept;
  LevelImage(const LevelImage&) = delete;
  LevelImage& operator=(const LevelImage&) = delete;

  /// Reads bytes [0, size) of `file` (in parallel pieces); false when the memory cannot
  /// be had or the file ends first, and when `stop` asks for a cancel between pieces
  /// (its CancelRequested() then tells which).
  bool Read(const TerrainFile& file, std::uint64_t size, platform::Progress* stop = nullptr);
  /// Writes bytes [begin, end) back to `file`; false (errno tells why) on an error or a
  /// short write.
  bool Write(const TerrainFile& file, std::uint64_t begin, std::uint64_t end) const;
  /// True when the image holds bytes [0, size) of `file` as the file still is.
  bool Matches(const TerrainFile& file, std::uint64_t size) const;
  void Release();

  std::uint8_t* Data() const { return memory_.Data(); }
  std::uint64_t Size() const { return memory_.Size(); }

 private:
  platform::ReservedMemory memory_;
  TerrainFile::Stamp stamp_;
};

}  // namespace elevtool
