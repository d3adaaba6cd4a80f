#include "terrain/level_reader.h"

#include <cerrno>
#include <cmath>

#include "platform/last_error_report.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"

namespace terrain {

namespace {
constexpr const char* kOpenFailedPrefix = "Can't open file";
constexpr const char* kBadOffsetSize = "The offset file's size is not 4 x N x N bytes.";

int IntegerSquareRoot(std::uint32_t value) {
  auto root = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(value)));
  while (static_cast<std::uint64_t>(root) * root > value) --root;
  while (static_cast<std::uint64_t>(root + 1) * (root + 1) <= value) ++root;
  return static_cast<int>(root);
}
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
  std::uint32_t count = offsets_.Size() / 4;
  int side = IntegerSquareRoot(count);
  if (offsets_.Size() % 4 != 0 || static_cast<std::uint32_t>(side) * side != count) {
    if (messages_)
      messages_->Show(caption_, std::string(kOpenFailedPrefix) + "\n" + kBadOffsetSize + "\n" + offsetPath,
                      platform::MessageIcon::None);
    offsets_.Unmap();
    return false;
  }
  blockCount_ = static_cast<int>(count);
  blocksPerSide_ = side;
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
