#pragma once
// The level pair a job works on: theater.lN and theater.oN, each opened for reading and
// writing in place. Also the tool's "open" of a terrain file: an existing, non-empty
// file, or nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file.h"

namespace elevtool {

/// One terrain file opened for reading and writing; closed when destroyed.
class TerrainFile {
 public:
  TerrainFile() = default;
  ~TerrainFile() { Close(); }
  TerrainFile(TerrainFile&& other) noexcept = default;
  TerrainFile& operator=(TerrainFile&& other) noexcept = default;
  TerrainFile(const TerrainFile&) = delete;
  TerrainFile& operator=(const TerrainFile&) = delete;

  /// Opens an existing file for reading and writing. False when it does not exist, cannot
  /// be opened so, is not a regular file, or is empty (0 bytes).
  bool Open(const std::string& path);
  /// Opens `path` for reading and writing, emptied, or creates it: what a level is saved
  /// into. It is synced once whole, so its writes go on their way to the disk as they
  /// are made (File::WriteAtForSync).
  bool Create(const std::string& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }

  /// Current size in bytes (0 when it cannot be told).
  std::uint64_t Size() const;
  /// Which file this is and its state: equal stamps mean the same file, unchanged.
  using Stamp = platform::FileStamp;
  Stamp GetStamp() const;
  /// Reads exactly `size` bytes at `offset`; false on an error or when the file ends first.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
  /// Writes exactly `size` bytes at `offset`; false on an error or a short write.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) const;
  /// platform::File::DropCachedPages.
  void DropCachedPages() const { file_.DropCachedPages(); }

 private:
  platform::File file_;
  std::string path_;
  bool forSync_ = false;  // made by Create
};

/// The stamp of the file at `path`, or nothing when it cannot be looked at.
std::optional<TerrainFile::Stamp> StampOfPath(const std::string& path);

/// The two files of the current level and the paths that name them.
struct LevelFiles {
  std::string levelPath;   ///< theater.lN (or the user's "<base>.lN")
  std::string offsetPath;  ///< theater.oN (or "<base>.oN")
  TerrainFile level;
  TerrainFile offsets;

  bool IsOpen() const { return level.IsOpen() && offsets.IsOpen(); }
  void Close() {
    level.Close();
    offsets.Close();
  }
};

/// Paths of the theater's own level pair N: <theaterDir>/terrain/theater.lN and .oN.
void SetTheaterLevelPaths(LevelFiles& files, const std::string& theaterDir, int level);
/// Paths of the user's level pair N (Replace): "<base>.lN" and "<base>.oN".
void SetUserLevelPaths(LevelFiles& files, const std::string& base, int level);

}  // namespace elevtool
