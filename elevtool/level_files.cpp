/*
 * Opens, creates, reads and writes single terrain files, takes their stamps, and builds the path
 * names of a level pair. A TerrainFile is either opened on an existing file or created empty, and
 * forSync_ remembers which, so that WriteAt picks the matching kind of write. The path functions
 * only fill in strings; opening the two files is a separate step.
 */
#include "elevtool/level_files.h"

#include "terrain/level_paths.h"

namespace elevtool {

bool TerrainFile::Open(const std::string& path) {
  Close();
  // The object may have come from Create before; without this reset its in-place writes would
  // still go through WriteAtForSync.
  forSync_ = false;
  if (!file_.OpenReadWrite(path)) return false;
  const std::optional<platform::FileStatus> status = file_.Status();
  // Judged by the open handle, not the path, so the file checked is the one later read.
  if (!status || status->kind != platform::FileKind::Plain || status->size == 0) {
    file_.Close();
    return false;
  }
  path_ = path;
  return true;
}

bool TerrainFile::Create(const std::string& path) {
  Close();
  if (!file_.CreateReadWrite(path, 0666)) return false;
  path_ = path;
  forSync_ = true;
  return true;
}

void TerrainFile::Close() { file_.Close(); }

std::uint64_t TerrainFile::Size() const {
  if (!file_.IsOpen()) return 0;
  return file_.Size().value_or(0);
}

TerrainFile::Stamp TerrainFile::GetStamp() const {
  if (!file_.IsOpen()) return {};
  const std::optional<platform::FileStatus> status = file_.Status();
  return status ? status->stamp : Stamp{};
}

std::optional<TerrainFile::Stamp> StampOfPath(const std::string& path) {
  const std::optional<platform::FileStatus> status = platform::StatusOfPath(path);
  if (!status) return std::nullopt;
  return status->stamp;
}

bool TerrainFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  return file_.ReadAt(offset, data, size) == size;
}

bool TerrainFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  return forSync_ ? file_.WriteAtForSync(offset, data, size) : file_.WriteAt(offset, data, size);
}

void SetTheaterLevelPaths(LevelFiles& files, const std::string& theaterDir, int level) {
  files.levelPath = terrain::LevelPath(theaterDir, level);
  files.offsetPath = terrain::OffsetPathFor(files.levelPath);
}

void SetUserLevelPaths(LevelFiles& files, const std::string& base, int level) {
  // Base "a/b" and level 2 give "a/b.l2" and "a/b.o2".
  files.levelPath = base + ".l" + std::to_string(level);
  files.offsetPath = base + ".o" + std::to_string(level);
}

}  // namespace elevtool
