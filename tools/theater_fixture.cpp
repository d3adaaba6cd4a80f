/*
 * Writes a synthetic theater directory: the map header, a block file and an offset file per level,
 * and the texture files. MakeTheater checks the options before it touches the disk, then writes
 * the parts in turn and stops at the first failure, leaving earlier files in place. WriteLevel
 * makes blocks in parallel but feeds them to ShuffledLevelWriter one by one, since the writer's
 * slots and random state depend on the order. Every shuffle is seeded from the options, so equal
 * options repeat the same block order.
 */
#include "tools/theater_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/output_file.h"
#include "platform/parallel.h"
#include "terrain/block_digest.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"
#include "terrain/terrain_post.h"
#include "terrain/theater_map_header.h"
#include "tools/fixture_relief.h"
#include "tools/fixture_textures.h"

namespace fixtures {

namespace {

constexpr int kLevelCount = 6;

// Callers set errno to 0 before the operation; otherwise an older error could be reported here.
// Zero means that the failure left no system reason.
std::string SystemError() { return errno != 0 ? std::strerror(errno) : "write failed"; }

// Returns false so that callers can write `return Fail(...)`; `error` may be null.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error) {
  platform::OutputFile out;
  errno = 0;
  if (!out.Create(path)) return Fail(error, path + ": cannot create: " + SystemError());
  // Close is checked too, since buffered data may fail to reach the disk only then.
  if (!out.Write(bytes.data(), bytes.size()) || !out.Close())
    return Fail(error, path + ": cannot write: " + SystemError());
  return true;
}

// splitmix64: a small generator whose sequence is fixed, unlike the standard shuffles.
struct SplitMix {
  std::uint64_t state;
  // Unsigned 64-bit arithmetic wraps by definition, so a seed gives the same numbers on every
  // platform.
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Uses the first 8 bytes of the digest as the hash. A clash costs only time, as the map still
// compares whole keys; the shift by 32 needs a 64-bit size_t.
struct DigestHash {
  std::size_t operator()(const terrain::BlockDigest& d) const {
    return terrain::ReadU32LE(d.data()) | (std::size_t{terrain::ReadU32LE(d.data() + 4)} << 32);
  }
};

// Writes a level's post-block and offset files. Identical blocks are stored once, as the
// builder's own writer does, but every chunk of new blocks is stored in a shuffled order,
// so that readers which assume ascending offsets fail on our theaters.
class ShuffledLevelWriter {
 public:
  // Limits both the memory held in `pending_` and how far a block can move: shuffling stays within
  // a chunk.
  static constexpr std::size_t kChunkBlocks = 1024;

  ShuffledLevelWriter(terrain::PostLayout layout, std::uint64_t seed)
      : layout_(layout), blockBytes_(terrain::BlockBytes(layout)), random_{seed} {}

  // Call Open first, then Put once per block in block order, then Close, which alone writes the
  // offset table.
  bool Open(const std::string& levelPath, std::string* error) {
    levelPath_ = levelPath;
    offsetPath_ = terrain::OffsetPathFor(levelPath);
    errno = 0;
    if (!blocks_.Create(levelPath_)) return Fail(error, levelPath_ + ": cannot create: " + SystemError());
    if (!offsets_.Create(offsetPath_)) return Fail(error, offsetPath_ + ": cannot create: " + SystemError());
    return true;
  }

  bool Put(const terrain::BlockImage& image, const terrain::BlockDigest& digest, std::string* error) {
    // A new digest gets the next slot number and a known one returns its old slot. Blocks with
    // digests A, B, A make entries 0, 1, 0 and store two blocks. Equality is judged by digest
    // alone.
    auto [it, added] = slots_.try_emplace(digest, slotOffsets_.size());
    if (added) {
      // A placeholder: the real offset is known only once FlushChunk has shuffled the chunk.
      slotOffsets_.push_back(0);
      std::size_t at = pending_.size();
      pending_.resize(at + blockBytes_);
      terrain::EncodeBlock(image, layout_, pending_.data() + at);
      // Blocks are added one at a time, so the size meets the limit exactly and cannot step over
      // it.
      if (pending_.size() == kChunkBlocks * blockBytes_ && !FlushChunk(error)) return false;
    }
    entries_.push_back(static_cast<std::uint32_t>(it->second));
    return true;
  }

  // The last, partly filled chunk must be flushed first, or its slots would still hold placeholder
  // offsets when the table is built.
  bool Close(std::string* error) {
    if (!FlushChunk(error)) return false;
    std::vector<std::uint8_t> table(entries_.size() * 4);
    for (std::size_t b = 0; b < entries_.size(); ++b)
      terrain::WriteU32LE(table.data() + 4 * b, slotOffsets_[entries_[b]]);
    errno = 0;
    if (!offsets_.Write(table.data(), table.size()) || !offsets_.Close())
      return Fail(error, offsetPath_ + ": cannot write: " + SystemError());
    errno = 0;
    if (!blocks_.Close()) return Fail(error, levelPath_ + ": cannot write: " + SystemError());
    return true;
  }

  std::size_t StoredBlocks() const { return slotOffsets_.size(); }

 private:
  bool FlushChunk(std::string* error) {
    std::size_t count = pending_.size() / blockBytes_;
    if (count == 0) return true;
    // Pending blocks own the newest slots: with 1500 slots and 476 pending, the chunk starts at
    // slot 1024.
    std::size_t firstSlot = slotOffsets_.size() - count;
    // position[k]: where, within this chunk, the k-th new block is stored.
    std::vector<std::size_t> position(count);
    for (std::size_t k = 0; k < count; ++k) position[k] = k;
    // Fisher-Yates from the end; `k + 1` lets an element stay where it is.
    for (std::size_t k = count - 1; k > 0; --k) std::swap(position[k], position[random_.Next() % (k + 1)]);
    // A shuffle can come out in the original order, which is likely for tiny chunks; the swap
    // ensures that a chunk of two or more blocks is never ascending.
    if (count > 1 && std::is_sorted(position.begin(), position.end())) std::swap(position[0], position[1]);
    std::vector<std::uint8_t> stored(pending_.size());
    for (std::size_t k = 0; k < count; ++k) {
      std::memcpy(stored.data() + position[k] * blockBytes_, pending_.data() + k * blockBytes_, blockBytes_);
      // With nothing written yet and position {2, 0, 1}, slot 0 lands two blocks in and slot 1 at
      // offset 0. The cast cannot cut off bits because MakeTheater has limited the level's size.
      slotOffsets_[firstSlot + k] = static_cast<std::uint32_t>(written_ + position[k] * blockBytes_);
    }
    errno = 0;
    if (!blocks_.Write(stored.data(), stored.size()))
      return Fail(error, levelPath_ + ": cannot write: " + SystemError());
    written_ += stored.size();
    pending_.clear();
    return true;
  }

  terrain::PostLayout layout_;
  std::size_t blockBytes_;
  SplitMix random_;
  std::string levelPath_, offsetPath_;
  platform::OutputFile blocks_;
  platform::OutputFile offsets_;
  // Maps a digest to its index in `slotOffsets_`.
  std::unordered_map<terrain::BlockDigest, std::size_t, DigestHash> slots_;
  std::vector<std::uint32_t> slotOffsets_;  // offset of each stored block, by first use
  std::vector<std::uint32_t> entries_;      // slot of each block, in block order
  std::vector<std::uint8_t> pending_;       // new blocks not yet stored
  // Bytes already in the block file, and so the base offset of the next chunk.
  std::uint64_t written_ = 0;
};

bool WriteLevel(const TheaterRelief& relief, const MakeTheaterOptions& options, int level,
                std::string* error) {
  auto layout = options.layout == 9 ? terrain::PostLayout::Nine : terrain::PostLayout::Seven;
  // The level fills the low 8 bits so that each level is shuffled differently: seed 1, level 2
  // gives 258.
  ShuffledLevelWriter writer(layout, (std::uint64_t{options.seed} << 8) | static_cast<unsigned>(level));
  if (!writer.Open(terrain::LevelPath(options.dir, level), error)) return false;
  int blocks = LevelBlocks(options.blocks, level);
  // Blocks are made and digested in parallel a batch of rows at a time, then stored in
  // block order, so the files do not depend on the number of threads.
  platform::ThreadLimit limit;
  // About 512 blocks a batch but at least one row: 100 blocks per side gives 5 rows, 600 gives 1.
  // With 0 blocks the inner max avoids a division by zero and the loop never runs.
  int rowsPerBatch = std::max(1, 512 / std::max(blocks, 1));
  std::vector<terrain::BlockImage> images;
  std::vector<terrain::BlockDigest> digests;
  for (int firstRow = 0; firstRow < blocks; firstRow += rowsPerBatch) {
    int rows = std::min(rowsPerBatch, blocks - firstRow);
    std::size_t count = static_cast<std::size_t>(rows) * blocks;
    images.resize(count);
    digests.resize(count);
    platform::ParallelFor(count, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i != to; ++i) {
        // With 100 blocks per side and firstRow 5, i = 230 is row 7, column 30. Each i writes only
        // its own elements, so the threads need no lock.
        int by = firstRow + static_cast<int>(i / blocks);
        int bx = static_cast<int>(i % blocks);
        relief.Block(level, bx, by, images[i]);
        digests[i] = terrain::DigestBlock(images[i]);
      }
    });
    for (std::size_t i = 0; i < count; ++i)
      if (!writer.Put(images[i], digests[i], error)) return false;
  }
  return writer.Close(error);
}

std::vector<std::uint8_t> MapBytes(const MakeTheaterOptions& options) {
  terrain::TheaterMapHeader header;
  header.feet = FixtureFeet(options.blocks);
  header.meaSize = 4;
  header.levelCount = kLevelCount;
  header.nearTexturedLod = 2;
  header.farTexturedLod = 4;
  header.palette = FixturePalette();
  // All six levels are described, even when MakeTheater writes only level 2.
  for (int level = 0; level < kLevelCount; ++level)
    header.levelSizes.push_back({(options.blocks * terrain::kBlockSide * 4) >> level,
                                 LevelBlocks(options.blocks, level)});
  header.flags = options.layout == 9 ? 1u : 0u;
  header.originLongitude = kFixtureOriginLongitude;
  header.originLatitude = kFixtureOriginLatitude;
  return terrain::EncodeTheaterMapHeader(header, options.withTail);
}

std::vector<std::uint8_t> FarTilesPalBytes() {
  auto palette = FixturePalette();
  std::vector<std::uint8_t> bytes(palette.begin(), palette.end());
  bytes.insert(bytes.end(), kFarTilesPalTrailer, kFarTilesPalFill);
  return bytes;
}

}  // namespace

// Zero blocks counts as one here, so the result is never below 4.
float FixtureFeet(int blocks) { return 4.0f * static_cast<float>(std::max(blocks, 1)); }

bool MakeTheater(const MakeTheaterOptions& options, std::string* error) {
  if (options.dir.empty()) return Fail(error, "no theater directory given");
  if (options.blocks < 0 || options.blocks > kMaxBlocks)
    return Fail(error, "blocks must be between 0 and " + std::to_string(kMaxBlocks) + ", not " +
                           std::to_string(options.blocks));
  if (options.layout != 7 && options.layout != 9)
    return Fail(error, "layout must be 7 or 9, not " + std::to_string(options.layout));
  std::vector<int> levels = {2};
  if (options.allLevels) levels = {0, 1, 2, 3, 4, 5};
  std::size_t blockBytes = options.layout == 9 ? terrain::BlockBytes(terrain::PostLayout::Nine)
                                               : terrain::BlockBytes(terrain::PostLayout::Seven);
  // Checked for every level before anything is written. The product is taken in 64 bits, so it can
  // exceed the 32-bit limit without wrapping first.
  for (int level : levels) {
    auto blocks = static_cast<std::uint64_t>(LevelBlocks(options.blocks, level));
    // Offsets are 32-bit: a level whose blocks could all differ must fit below 4 GiB.
    if (blocks * blocks * blockBytes > std::numeric_limits<std::uint32_t>::max())
      return Fail(error, "level " + std::to_string(level) + " of " + std::to_string(blocks) +
                             " blocks per side is too large for 32-bit block offsets");
  }

  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* sub : {"terrain", "texture"}) {
    fs::path path = fs::path(options.dir) / sub;
    fs::create_directories(path, ec);
    // Tests `ec` and not the return value, because create_directories also returns false when the
    // directory already exists.
    if (ec || !fs::is_directory(path, ec))
      return Fail(error, path.string() + ": cannot create the directory: " + ec.message());
  }

  if (!WriteWholeFile(terrain::MapPath(options.dir), MapBytes(options), error)) return false;
  // One relief serves all levels, so they are drawn from the same blocks and seed.
  TheaterRelief relief(options.blocks, options.seed);
  for (int level : levels)
    if (!WriteLevel(relief, options, level, error)) return false;

  std::string texture = (fs::path(options.dir) / "texture").string();
  // The same tiles go into both the .bin and the .zip, which keeps the two in step.
  std::vector<FixtureTile> tiles = FixtureTiles();
  if (!WriteWholeFile(texture + "/texture.bin", EncodeTextureBin(tiles), error)) return false;
  if (!WriteThumbnailZip(texture + "/texture.zip", tiles, error)) return false;
  return WriteWholeFile(texture + "/farTiles.pal", FarTilesPalBytes(), error);
}

}  // namespace fixtures
