#include "elevtool/level_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/full_io.h"
#include "terrain/level_paths.h"

namespace elevtool {

TerrainFile::TerrainFile(TerrainFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TerrainFile& TerrainFile::operator=(TerrainFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool TerrainFile::Open(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool TerrainFile::Create(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  return true;
}

void TerrainFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint64_t TerrainFile::Size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

static TerrainFile::Stamp StampOf(const struct stat& info) {
  TerrainFile::Stamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

TerrainFile::Stamp TerrainFile::GetStamp() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return {};
  return StampOf(info);
}

std::optional<TerrainFile::Stamp> StampOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StampOf(info);
}

bool TerrainFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  return platform::ReadFullAt(fd_, data, size, offset) == size;
}

bool TerrainFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  return platform::WriteFullAt(fd_, data, size, offset);
}

void SetTheaterLevelPaths(LevelFiles& files, const std::string& theaterDir, int level) {
  files.levelPath = terrain::LevelPath(theaterDir, level);
  files.offsetPath = terrain::OffsetPathFor(files.levelPath);
}

void SetUserLevelPaths(LevelFiles& files, const std::string& base, int level) {
  files.levelPath = base + ".l" + std::to_string(level);
  files.offsetPath = base + ".o" + std::to_string(level);
}

}  // namespace elevtool
