// Feeds a level pair to LevelReader. Byte 0 bit 0 opens it writable; bytes 1-2 are the
// length of theater.o2, which follows, and the rest is theater.l2. Every block and post
// is read in both layouts and checked against the input bytes themselves; the geometry
// check that guards every write must pass exactly the pairs that fit a layout whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "fuzz/fuzz_files.h"
#include "terrain/byte_order.h"
#include "terrain/level_geometry.h"
#include "terrain/level_reader.h"
#include "terrain/terrain_post.h"

namespace {

using terrain::PostLayout;
using terrain::TerrainPost;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Above this many blocks a side, only two posts of each block are read, to keep runs quick.
constexpr int kEveryPostSide = 4;

// Where the input says block b is stored, or nothing when the copy is not wholly in the file.
std::optional<std::uint64_t> StoredAt(std::span<const std::uint8_t> offsets, std::size_t postBytes, int b,
                                      PostLayout layout) {
  std::uint64_t at = terrain::ReadU32LE(offsets.data() + 4 * static_cast<std::size_t>(b));
  if (at + terrain::BlockBytes(layout) > postBytes) return std::nullopt;
  return at;
}

void CheckLayout(terrain::LevelReader& reader, const fuzz_support::TwoFiles& in, PostLayout layout) {
  reader.SetLayout(layout);
  const int side = reader.BlocksPerSide();
  const int blocks = side * side;
  const std::size_t postBytes = terrain::PostBytes(layout);
  std::optional<int> firstBad;
  for (int b = 0; b < blocks; ++b) {
    std::optional<std::uint64_t> at = StoredAt(in.first, in.second.size(), b, layout);
    const std::uint8_t* block = reader.Block(b);
    Check((block != nullptr) == at.has_value());
    if (!at) {
      if (!firstBad) firstBad = b;
      continue;
    }
    Check(std::memcmp(block, in.second.data() + *at, terrain::BlockBytes(layout)) == 0);
    const int bx = b % side, by = b / side;
    for (int p = 0; p < terrain::kPostsPerBlock; ++p) {
      if (side > kEveryPostSide && p != 0 && p != terrain::kPostsPerBlock - 1) continue;
      const int x = terrain::kBlockSide * bx + p % terrain::kBlockSide;
      const int y = terrain::kBlockSide * by + p / terrain::kBlockSide;
      TerrainPost post;
      Check(reader.ReadPost(x, y, post));
      Check(post == terrain::DecodePost(in.second.data() + *at + static_cast<std::size_t>(p) * postBytes, layout));
    }
  }
  Check(reader.FirstBadBlock() == firstBad);
  Check(reader.Block(-1) == nullptr && reader.Block(blocks) == nullptr);
  const int posts = reader.PostsPerSide();
  const TerrainPost untouched{0xDEADBEEF, -7, 1, 2, 3};
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {posts, 0}, {0, posts}, {posts - 1, -1}}) {
    TerrainPost post = untouched;
    Check(!reader.ReadPost(x, y, post));
    Check(post == untouched);
  }
}

// On a writable reader a post written reads back as written (the 7-byte layout keeps 16
// bits of the texture id); a read-only one refuses every write.
void CheckWrites(terrain::LevelReader& reader, PostLayout layout) {
  reader.SetLayout(layout);
  const int posts = reader.PostsPerSide();
  const int step = posts > 64 ? posts / 8 : 5;
  for (int y = 0; y < posts; y += step) {
    for (int x = 0; x < posts; x += step) {
      TerrainPost written{0x12345u + static_cast<std::uint32_t>(x), static_cast<std::int16_t>(y - x), 4, 5, 6};
      TerrainPost before;
      bool present = reader.ReadPost(x, y, before);
      Check(reader.WritePost(x, y, written) == (present && reader.Writable()));
      if (!present) continue;
      TerrainPost after;
      Check(reader.ReadPost(x, y, after));
      if (!reader.Writable()) {
        Check(after == before);
        continue;
      }
      if (layout == PostLayout::Seven) written.textureId &= 0xFFFFu;
      Check(after == written);
    }
  }
}

// The pair fits `layout` whole: a square table, whole blocks, every entry a block inside.
bool FitsWhole(const fuzz_support::TwoFiles& in, std::size_t side, PostLayout layout) {
  const std::size_t block = terrain::BlockBytes(layout);
  if (in.first.size() % 4 != 0 || side * side != in.first.size() / 4 || in.second.size() % block != 0) return false;
  for (std::size_t b = 0; b < side * side; ++b) {
    const std::uint64_t at = terrain::ReadU32LE(in.first.data() + 4 * b);
    if (at % block != 0 || at + block > in.second.size()) return false;
  }
  return true;
}

void CheckGeometry(const std::string& levelPath, const fuzz_support::TwoFiles& in, std::size_t side) {
  const bool fits[2] = {FitsWhole(in, side, PostLayout::Seven), FitsWhole(in, side, PostLayout::Nine)};
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    const terrain::LevelGeometry g = terrain::CheckLevelGeometry(levelPath, layout);
    const bool fitsThis = fits[layout == PostLayout::Nine], fitsOther = fits[layout == PostLayout::Seven];
    Check(g.Ok() == fitsThis);
    if (g.Ok()) Check(static_cast<std::size_t>(g.blocksPerSide) == side);
    // A mismatch is told only for files that are whole in the other layout.
    Check((g.error == terrain::GeometryError::LayoutMismatch) == (!fitsThis && fitsOther && !in.second.empty()));
    Check(terrain::DescribeGeometryError(g, levelPath, layout, "theater.map").empty() == g.Ok());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::TwoFiles in;
  if (!fuzz_support::SplitTwoFiles(data, size, 1, in)) return 0;
  const platform::MapMode mode = (in.head[0] & 1) != 0 ? platform::MapMode::ReadWrite : platform::MapMode::ReadOnly;
  auto& files = fuzz_support::InputFiles::Get();
  files.Write("theater.o2", in.first);
  const std::string levelPath = files.Write("theater.l2", in.second);

  terrain::LevelReader reader;  // no messages: a failed open reports nothing here
  const std::size_t entries = in.first.size() / 4;
  std::size_t side = 0;
  while ((side + 1) * (side + 1) <= entries) ++side;
  CheckGeometry(levelPath, in, side);
  const bool openable = !in.first.empty() && !in.second.empty() && in.first.size() % 4 == 0 && side * side == entries;
  const bool opened = reader.Open(levelPath, mode);
  Check(opened == openable);
  if (!opened) {
    TerrainPost post;
    Check(!reader.ReadPost(0, 0, post) && reader.Block(0) == nullptr);
    return 0;
  }
  Check(static_cast<std::size_t>(reader.BlocksPerSide()) == side);
  Check(reader.Writable() == (mode == platform::MapMode::ReadWrite));
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) CheckLayout(reader, in, layout);
  CheckWrites(reader, in.head[0] & 2 ? PostLayout::Nine : PostLayout::Seven);
  return 0;
}
