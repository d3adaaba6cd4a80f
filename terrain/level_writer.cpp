/*
 * Writes a level as two files that grow together: an accepted block adds one entry to the offset
 * file, but adds its posts to the block file only if its digest is new since Open. The digest
 * table maps a digest to the offset of its stored copy, and runningOffset_ is where the next new
 * copy goes. Errors pass through Fail, which keeps the first one.
 */
#include "terrain/level_writer.h"

#include <cerrno>

#include "terrain/byte_order.h"
#include "terrain/level_paths.h"

namespace terrain {

bool LevelWriter::Open(const std::string& levelPath) {
  // Comes before the failure is cleared, because closing the previous files can itself record one.
  Close();
  failedPath_.clear();
  levelPath_ = levelPath;
  offsetPath_ = OffsetPathFor(levelPath);
  if (!blocks_.Create(levelPath_)) return Fail(levelPath_);
  if (!offsets_.Create(offsetPath_)) {
    Fail(offsetPath_);
    blocks_.Close();
    // Closing the block file may have changed errno.
    errno = failedError_;
    return false;
  }
  runningOffset_ = 0;
  table_ = BlockDigestTable();  // offsets of the last file mean nothing in this one
  return true;
}

bool LevelWriter::Fail(const std::string& path) {
  if (failedPath_.empty()) {
    failedError_ = errno;
    failedPath_ = path;
  }
  errno = failedError_;
  return false;
}

bool LevelWriter::WriteOffset(std::uint32_t offset) {
  std::uint8_t bytes[4];
  WriteU32LE(bytes, offset);
  return offsets_.Write(bytes, 4) || Fail(offsetPath_);
}

bool LevelWriter::PutBlock(const BlockImage& image, PostLayout layout) {
  return PutDigestedBlock(image, DigestBlock(image), layout);
}

bool LevelWriter::PutDigestedBlock(const BlockImage& image, const BlockDigest& digest,
                                   PostLayout layout) {
  if (!blocks_.IsOpen() || !offsets_.IsOpen()) return false;
  if (auto stored = table_.Find(digest)) return WriteOffset(*stored);
  // Must come before StoreNew, which moves runningOffset_ past this block.
  table_.Add(digest, runningOffset_);
  std::uint8_t encoded[kBlockImageBytes];
  EncodeBlock(image, layout, encoded);
  return StoreNew(encoded, BlockBytes(layout));
}

bool LevelWriter::PutEncodedBlock(const std::uint8_t* stored, const BlockDigest& digest, PostLayout layout) {
  if (!blocks_.IsOpen() || !offsets_.IsOpen()) return false;
  if (auto offset = table_.Find(digest)) return WriteOffset(*offset);
  table_.Add(digest, runningOffset_);
  return StoreNew(stored, BlockBytes(layout));
}

bool LevelWriter::StoreNew(const std::uint8_t* stored, std::size_t size) {
  if (!blocks_.Write(stored, size)) return Fail(levelPath_);
  if (!WriteOffset(runningOffset_)) return false;
  runningOffset_ += static_cast<std::uint32_t>(size);
  return true;
}

bool LevelWriter::Close() {
  bool ok = blocks_.Close() || Fail(levelPath_);
  // Close is called on the offset file even when the block file failed, as `ok` is tested last.
  ok = (offsets_.Close() || Fail(offsetPath_)) && ok;
  if (!ok) errno = failedError_;
  return ok;
}

}  // namespace terrain
