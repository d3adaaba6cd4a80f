/*
 * Maps a level's block file and offset file into memory and turns post coordinates into addresses
 * inside them. A lookup goes from the post to its block number, through that block's table entry
 * to a byte offset, and from there to the post within the block; a step that falls out of range
 * gives null. The layout must be set to match the file before posts are read, because block and
 * post sizes come from it and Open leaves it as it was.
 */
#include "terrain/level_reader.h"

#include <cerrno>

#include "platform/last_error_report.h"
#include "terrain/byte_order.h"
#include "terrain/level_geometry.h"
#include "terrain/level_paths.h"

namespace terrain {

namespace {
constexpr const char* kOpenFailedPrefix = "Can't open file";
constexpr const char* kBadOffsetSize = "The offset file's size is not 4 x N x N bytes.";
}  // namespace

LevelReader::LevelReader(platform::Messages* messages, std::string caption)
    : messages_(messages), caption_(std::move(caption)) {}

bool LevelReader::Open(const std::string& levelPath, platform::MapMode mode) {
  Close();
  if (!blocks_.Map(levelPath, mode)) {
    if (messages_) platform::LastErrorReport().Show(*messages_, caption_, kOpenFailedPrefix, levelPath);
    return false;
  }
  std::string offsetPath = OffsetPathFor(levelPath);
  if (!offsets_.Map(offsetPath, mode)) {
    if (messages_) platform::LastErrorReport().Show(*messages_, caption_, kOpenFailedPrefix, offsetPath);
    return false;
  }
  const OffsetTableShape table = ShapeOfOffsetTable(offsets_.Size());
  if (!table.square) {
    if (messages_)
      messages_->Show(caption_, std::string(kOpenFailedPrefix) + "\n" + kBadOffsetSize + "\n" + offsetPath,
                      platform::MessageIcon::None);
    offsets_.Unmap();
    return false;
  }
  // An entry takes four bytes, so a 16-byte offset file means 4 blocks, 2 per side.
  blockCount_ = static_cast<int>(offsets_.Size() / 4);
  blocksPerSide_ = static_cast<int>(table.blocksPerSide);
  return true;
}

void LevelReader::Close() {
  blocks_.Unmap();
  offsets_.Unmap();
}

std::uint8_t* LevelReader::Block(int b) const {
  if (b < 0 || b >= blockCount_ || !offsets_.IsMapped()) return nullptr;
  const std::uint8_t* entry = offsets_.At(4 * static_cast<std::uint64_t>(b));
  if (entry == nullptr) return nullptr;
  std::uint64_t offset = ReadU32LE(entry);
  // The sum is 64-bit, so a large 32-bit entry cannot wrap round and pass. A block that ends
  // exactly at the file's end is accepted.
  if (offset + BlockBytes(layout_) > blocks_.Size()) return nullptr;
  return blocks_.At(offset);
}

std::optional<int> LevelReader::FirstBadBlock() const {
  for (int b = 0; b < blockCount_; ++b)
    if (Block(b) == nullptr) return b;
  return std::nullopt;
}

std::uint8_t* LevelReader::PostAddress(int x, int y) const {
  int side = PostsPerSide();
  // Both axes are checked here because a block number alone would not show the error: with 64
  // blocks per side, (1024, 0) works out to block 64, which exists in the next row.
  if (x < 0 || y < 0 || x >= side || y >= side) return nullptr;
  std::uint8_t* block = Block((y / kBlockSide) * blocksPerSide_ + (x / kBlockSide));
  if (block == nullptr) return nullptr;
  return block + static_cast<std::size_t>(PostIndex(x % kBlockSide, y % kBlockSide)) * PostBytes(layout_);
}

bool LevelReader::ReadPost(int x, int y, TerrainPost& out) const {
  const std::uint8_t* p = PostAddress(x, y);
  if (p == nullptr) return false;
  out = DecodePost(p, layout_);
  return true;
}

bool LevelReader::WritePost(int x, int y, const TerrainPost& in) {
  if (!Writable()) return false;
  std::uint8_t* p = PostAddress(x, y);
  if (p == nullptr) return false;
  EncodePost(in, p, layout_);
  return true;
}

}  // namespace terrain
