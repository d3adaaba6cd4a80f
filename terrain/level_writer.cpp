#include "terrain/level_writer.h"

#include "terrain/byte_order.h"
#include "terrain/level_paths.h"

namespace terrain {

bool LevelWriter::Open(const std::string& levelPath) {
  Close();
  if (!blocks_.Create(levelPath)) return false;
  if (!offsets_.Create(OffsetPathFor(levelPath))) {
    blocks_.Close();
    return false;
  }
  runningOffset_ = 0;
  return true;
}

bool LevelWriter::WriteOffset(std::uint32_t offset) {
  std::uint8_t bytes[4];
  WriteU32LE(bytes, offset);
  return offsets_.Write(bytes, 4);
}

bool LevelWriter::PutBlock(const BlockImage& image, PostLayout layout) {
  return PutDigestedBlock(image, DigestBlock(image), layout);
}

bool LevelWriter::PutDigestedBlock(const BlockImage& image, const BlockDigest& digest,
                                   PostLayout layout) {
  if (!blocks_.IsOpen() || !offsets_.IsOpen()) return false;
  if (auto stored = table_.Find(digest)) return WriteOffset(*stored);
  table_.Add(digest, runningOffset_);
  std::uint8_t encoded[kBlockImageBytes];
  std::size_t size = BlockBytes(layout);
  EncodeBlock(image, layout, encoded);
  if (!blocks_.Write(encoded, size)) return false;
  if (!WriteOffset(runningOffset_)) return false;
  runningOffset_ += static_cast<std::uint32_t>(size);
  return true;
}

bool LevelWriter::Close() {
  bool ok = blocks_.Close();
  return offsets_.Close() && ok;
}

}  // namespace terrain
