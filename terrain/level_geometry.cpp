/*
 * Decides whether a level file and its offset table fit a post layout, and words the result for
 * the user. CheckLevelGeometry takes both file sizes, derives the blocks per side from the table's
 * size, then runs through the entries once, testing them against the given and the other layout
 * together. The first pass settles all facts; only afterwards is one error chosen, the most
 * telling first. DescribeGeometryError turns that result into text and needs the same level path
 * and layout as the check.
 */
#include "terrain/level_geometry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/last_error_report.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"

namespace terrain {

namespace {

// A file read from its start to its end, errno set by every failure.
class ReadOnlyFile {
 public:
  // A failed open is only remembered here; Size reports it, relying on the errno the open left
  // behind, so nothing that changes errno should come between the two.
  explicit ReadOnlyFile(const std::string& path) : path_(path) { opened_ = file_.OpenRead(path); }

  /// The size of a regular file; false (errno set) for anything else.
  bool Size(std::uint64_t& bytes) const {
    if (!opened_) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::FsPath(path_), error)) {
      // With no error from the file system, the path exists but is of the wrong kind: a directory
      // gives EISDIR, anything else EINVAL.
      errno = error ? platform::ErrnoOf(error) : (std::filesystem::is_directory(platform::FsPath(path_), error) ? EISDIR : EINVAL);
      return false;
    }
    bytes = std::filesystem::file_size(platform::FsPath(path_), error);
    if (error) errno = platform::ErrnoOf(error);
    return !error;
  }
  /// Reads exactly `size` bytes from where the last read ended; a file that ends early
  /// (it changed under us) fails with EIO.
  bool Read(std::uint8_t* data, std::size_t size) {
    const std::size_t got = file_.ReadAt(position_, data, size);
    // Advances by what was really read, so a short read leaves the position at the end of the data
    // obtained.
    position_ += got;
    return got == size;
  }

 private:
  std::string path_;
  platform::File file_;
  bool opened_ = false;
  std::uint64_t position_ = 0;
};

// Offsets are 32-bit, so no level holds more than 4 GiB of blocks; its offset file holds
// at most one entry per 1792 bytes of them.
constexpr std::uint64_t kMaxBlocksPerSide = 1u << 16;

// Index -1 means that no such entry was met. Misaligned and outside entries are recorded apart,
// because one entry can be both or they can be two different ones.
struct Fit {
  bool wholeBlocks = true;  // the file's size
  int misaligned = -1, outside = -1;
  std::uint32_t misalignedOffset = 0, outsideOffset = 0;
  bool Fits() const { return wholeBlocks && misaligned < 0 && outside < 0; }
};

// How the entries fit blocks of `blockBytes` in a file of `levelBytes`.
class FitCheck {
 public:
  FitCheck(std::uint64_t levelBytes, std::uint64_t blockBytes) : levelBytes_(levelBytes), blockBytes_(blockBytes) {
    fit_.wholeBlocks = levelBytes % blockBytes == 0;
  }
  // Keeps only the first entry of each kind, so the message names the earliest one.
  void Entry(int index, std::uint32_t offset) {
    if (fit_.misaligned < 0 && offset % blockBytes_ != 0) {
      fit_.misaligned = index;
      fit_.misalignedOffset = offset;
    }
    // The sum is formed in 64 bits. Offset 4294967040 plus a 2304-byte block would wrap to 2048 in
    // 32 bits and seem to lie inside a 2304-byte file.
    if (fit_.outside < 0 && static_cast<std::uint64_t>(offset) + blockBytes_ > levelBytes_) {
      fit_.outside = index;
      fit_.outsideOffset = offset;
    }
  }
  const Fit& Result() const { return fit_; }

 private:
  std::uint64_t levelBytes_, blockBytes_;
  Fit fit_;
};

PostLayout Other(PostLayout layout) { return layout == PostLayout::Nine ? PostLayout::Seven : PostLayout::Nine; }

}  // namespace

// An empty table gives side 0 and counts as square, so a level without blocks passes. For 32 bytes
// there are 8 entries, the side is 2, and 2 x 2 is not 8, so the table is not square.
OffsetTableShape ShapeOfOffsetTable(std::uint64_t offsetBytes) {
  const std::uint64_t entries = offsetBytes / 4;  // < 2^62, so (side + 1)^2 cannot overflow
  // The double only gives a starting value, which the two loops correct to the exact whole root.
  // For 94906265² - 1 entries the rounded root is 94906265, one too high, and the first loop steps
  // down.
  auto side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(entries)));
  while (side * side > entries) --side;
  while ((side + 1) * (side + 1) <= entries) ++side;
  return {side, offsetBytes % 4 == 0 && side * side == entries};
}

std::string LayoutName(PostLayout layout) { return std::to_string(PostBytes(layout)) + "-byte"; }

LevelGeometry CheckLevelGeometry(const std::string& levelPath, PostLayout layout) {
  LevelGeometry g;
  // Must be called straight after the failing call, while errno still belongs to it. EIO stands in
  // when errno is 0, so a read failure always carries a system error. The returned copy keeps the
  // sizes found so far.
  auto cannotRead = [&g](GeometryError error) {
    g.error = error;
    g.systemError = errno != 0 ? errno : EIO;
    return g;
  };
  const ReadOnlyFile level(levelPath);
  if (!level.Size(g.levelBytes)) return cannotRead(GeometryError::CannotReadLevel);
  ReadOnlyFile offsets(OffsetPathFor(levelPath));
  if (!offsets.Size(g.offsetBytes)) return cannotRead(GeometryError::CannotReadOffsets);

  const OffsetTableShape table = ShapeOfOffsetTable(g.offsetBytes);
  // The upper bound also keeps the conversion of the side to int below free of loss.
  if (!table.square || table.blocksPerSide > kMaxBlocksPerSide) {
    g.error = GeometryError::OffsetsNotSquare;
    return g;
  }
  g.blocksPerSide = static_cast<int>(table.blocksPerSide);

  // Both layouts are tested in the same pass, so the table is read once even when the given layout
  // turns out not to fit.
  FitCheck given(g.levelBytes, BlockBytes(layout));
  FitCheck other(g.levelBytes, BlockBytes(Other(layout)));
  // The chunk size is a multiple of 4, and so is the table's size after the square check; no entry
  // is split between two reads.
  std::vector<std::uint8_t> chunk(64 * 1024);
  int index = 0;
  for (std::uint64_t at = 0; at < g.offsetBytes; at += chunk.size()) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), g.offsetBytes - at));
    if (!offsets.Read(chunk.data(), want)) return cannotRead(GeometryError::CannotReadOffsets);
    for (std::size_t i = 0; i < want; i += 4, ++index) {
      const std::uint32_t offset = ReadU32LE(chunk.data() + i);
      given.Entry(index, offset);
      other.Entry(index, offset);
    }
  }
  const Fit& fit = given.Result();
  // The given layout wins whenever it fits, even if the other would fit as well.
  if (fit.Fits()) return g;
  // Files that are whole blocks of the other layout and not of this one were stored in it.
  if (other.Result().Fits() && (g.levelBytes > 0)) {
    g.error = GeometryError::LayoutMismatch;
  } else if (!fit.wholeBlocks) {
    // A misaligned entry is reported ahead of one outside the file, even if the outside one comes
    // earlier in the table. In the last branch an outside entry must exist, since the other two
    // conditions are met and the fit still failed.
    g.error = GeometryError::NotWholeBlocks;
  } else if (fit.misaligned >= 0) {
    g.error = GeometryError::MisalignedOffset;
    g.badEntry = fit.misaligned;
    g.badOffset = fit.misalignedOffset;
  } else {
    g.error = GeometryError::OffsetOutside;
    g.badEntry = fit.outside;
    g.badOffset = fit.outsideOffset;
  }
  return g;
}

std::string DescribeGeometryError(const LevelGeometry& g, const std::string& levelPath, PostLayout layout,
                                  const std::string& mapPath) {
  // The offset path is derived from the level path, as in the check, so the message names the file
  // that was really read.
  const std::string offsetPath = OffsetPathFor(levelPath);
  const std::string blockBytes = std::to_string(BlockBytes(layout));
  const std::string blocks = LayoutName(layout) + " post layout (" + blockBytes + "-byte blocks)";
  switch (g.error) {
    case GeometryError::None: return {};
    case GeometryError::CannotReadLevel:
      return levelPath + ": " + platform::SystemErrorText(g.systemError);
    case GeometryError::CannotReadOffsets:
      return offsetPath + ": " + platform::SystemErrorText(g.systemError);
    case GeometryError::OffsetsNotSquare:
      return offsetPath + ": " + std::to_string(g.offsetBytes) +
             " bytes is not the size of an offset table (4 x N x N bytes for N x N blocks)";
    case GeometryError::LayoutMismatch:
      return mapPath + " gives the " + LayoutName(layout) + " post layout, but " + levelPath + " holds " +
             LayoutName(Other(layout)) + " posts (" + std::to_string(BlockBytes(Other(layout))) +
             "-byte blocks): the header and the level files do not belong together";
    case GeometryError::NotWholeBlocks:
      return levelPath + ": " + std::to_string(g.levelBytes) + " bytes is not a whole number of blocks in the " +
             blocks + " that " + mapPath + " gives";
    case GeometryError::MisalignedOffset:
      return offsetPath + ": entry " + std::to_string(g.badEntry) + " (offset " + std::to_string(g.badOffset) +
             ") is not at a block of the " + blocks + " that " + mapPath + " gives";
    case GeometryError::OffsetOutside:
      return offsetPath + ": entry " + std::to_string(g.badEntry) + " (offset " + std::to_string(g.badOffset) +
             ") names a block past the end of " + levelPath + " (" + std::to_string(g.levelBytes) + " bytes)";
  }
  return {};
}

}  // namespace terrain
