/*
 * Turns keys of texture ids into far-tile indices and writes each new key's tile to one file.
 * FarTileFor hashes into the table for the key's length; a known key returns its index, while a
 * new one takes the next index and queues its thumbnail pointers. Flush assembles the queue in
 * parallel and appends it in index order, so a tile's place in the file follows from its index.
 * Create must come first, and Close flushes what is still queued.
 */
#include "builder/far_tile_writer.h"

#include <cerrno>
#include <cstring>

#include "platform/parallel.h"

namespace builder {

namespace {
constexpr std::size_t kPendingLimit = 4096;  // tiles queued before they are written
constexpr Thumbnail kDefaultThumbnail{};     // all zeros

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}
}  // namespace

namespace {
// With F = 4 a square is 8 pixels wide and the stride is 2. Id k = 5 has dy 1 and dx 1, so its
// square starts at row (4 - 1 - 1) * 32 / 4 = 16, column 8, and its second row reads thumbnail row
// 2.
template <int F>
void AssembleSquares(const Thumbnail* const* thumbnails, std::uint8_t* tile) {
  constexpr int side = 32 / F, stride = F / 2;
  for (int k = 0; k < F * F; ++k) {
    const Thumbnail& thumbnail = thumbnails[k] ? *thumbnails[k] : kDefaultThumbnail;
    const int top = ((F - 1 - k / F) * 32) / F;
    const int left = ((k % F) * 32) / F;
    for (int r = 0; r < side; ++r) {
      std::uint8_t* row = tile + (top + r) * 32 + left;
      const std::uint8_t* source = thumbnail.data() + (r * stride) * 16;
      if constexpr (F == 2) {
        std::memcpy(row, source, 16);  // the whole thumbnail row
      } else {
        for (int c = 0; c < side; ++c) row[c] = source[c * stride];
      }
    }
  }
}
}  // namespace

void AssembleFarTile(const Thumbnail* const* thumbnails, int f, std::uint8_t* tile) {
  if (f == 2) AssembleSquares<2>(thumbnails, tile);
  else if (f == 4) AssembleSquares<4>(thumbnails, tile);
  else if (f == 8) AssembleSquares<8>(thumbnails, tile);
}

std::uint64_t HashFarTileKey(const std::uint32_t* ids, std::size_t n) {
  std::uint64_t h = n;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ ids[i]) * 0x9e3779b97f4a7c15ULL;
  return Mix(h);
}

std::int64_t FarTileWriter::KeyTable::Find(const std::uint32_t* ids, std::uint64_t hash) const {
  // Without slots the mask below would wrap to all ones and index past the empty vector.
  if (slots.empty()) return -1;
  const std::size_t mask = slots.size() - 1;
  const std::uint64_t tag = hash >> 32;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots[at];
    if (slot == 0) return -1;
    // The low hash bits choose the slot and the high half filters candidates; only the full
    // comparison of ids decides a match.
    if ((slot >> 32) == tag) {
      const std::size_t ordinal = static_cast<std::uint32_t>(slot) - 1;
      if (std::memcmp(keys.data() + ordinal * length, ids, length * sizeof(std::uint32_t)) == 0)
        return indices[ordinal];
    }
  }
}

// The size stays a power of two, as masking needs. Slots are placed again from the stored hashes,
// without comparing keys, since all are distinct.
void FarTileWriter::KeyTable::Grow() {
  std::vector<std::uint64_t> old = std::move(slots);
  slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    const std::size_t ordinal = static_cast<std::uint32_t>(slot) - 1;
    std::size_t at = hashes[ordinal] & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
}

void FarTileWriter::KeyTable::Insert(const std::uint32_t* ids, std::uint64_t hash, std::uint32_t index) {
  // At most half the slots are ever filled, so probing always meets an empty one and ends. The
  // 513th key makes 1026 > 1024 and doubles the table.
  if ((indices.size() + 1) * 2 > slots.size()) Grow();
  const std::size_t ordinal = indices.size();
  keys.insert(keys.end(), ids, ids + length);
  indices.push_back(index);
  hashes.push_back(hash);
  const std::size_t mask = slots.size() - 1;
  std::size_t at = hash & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  // Adding 1 keeps the slot of ordinal 0 nonzero even when the hash's high half is zero.
  slots[at] = ((hash >> 32) << 32) | (ordinal + 1);
}

FarTileWriter::FarTileWriter(ThumbnailSource& thumbnails, terrain::PostLayout layout)
    : thumbnails_(thumbnails), layout_(layout) {}

bool FarTileWriter::Create(const std::string& path) {
  failed_ = false;
  error_ = 0;
  return file_.Create(path);
}

FarTileWriter::KeyTable& FarTileWriter::TableFor(std::size_t length) {
  for (KeyTable& table : tables_)
    if (table.length == length) return table;
  // Adding a table may move the others, so a reference returned earlier must not be kept across
  // this call.
  tables_.emplace_back();
  tables_.back().length = length;
  return tables_.back();
}

const FarTileWriter::KeyTable* FarTileWriter::FindTable(std::size_t length) const {
  for (const KeyTable& table : tables_)
    if (table.length == length) return &table;
  return nullptr;
}

std::int64_t FarTileWriter::Lookup(std::span<const std::uint32_t> ids) const {
  const KeyTable* table = FindTable(ids.size());
  return table ? table->Find(ids.data(), HashFarTileKey(ids.data(), ids.size())) : -1;
}

std::uint32_t FarTileWriter::FarTileFor(const std::uint32_t* ids, int f, std::uint64_t hash) {
  const std::size_t n = static_cast<std::size_t>(f) * static_cast<std::size_t>(f);
  KeyTable& table = TableFor(n);
  if (std::int64_t found = table.Find(ids, hash); found >= 0) return static_cast<std::uint32_t>(found);
  if (layout_ == terrain::PostLayout::Seven && count_ >= kMaxFarTiles7) return 0;
  pendingFactors_.push_back(f);
  // Keys queue 4, 16 or 64 pointers, so each tile records where its own begin.
  pendingStarts_.push_back(pendingThumbnails_.size());
  for (std::size_t k = 0; k < n; ++k) pendingThumbnails_.push_back(thumbnails_.Get(ids[k]));
  const std::uint32_t index = count_++;
  table.Insert(ids, hash, index);
  if (pendingFactors_.size() >= kPendingLimit) Flush();
  return index;
}

bool FarTileWriter::Flush() {
  const std::size_t tiles = pendingFactors_.size();
  if (tiles > 0) {
    std::vector<std::uint8_t>& bytes = flushBuffer_;
    bytes.resize(tiles * kFarTileBytes);
    // Each task writes only its own tiles' 1024-byte ranges, so the workers need no lock.
    platform::ParallelFor(tiles, 64, [&](std::size_t begin, std::size_t end) {
      for (std::size_t t = begin; t != end; ++t)
        AssembleFarTile(pendingThumbnails_.data() + pendingStarts_[t], pendingFactors_[t],
                        bytes.data() + t * kFarTileBytes);
    });
    if (!file_.Write(bytes.data(), bytes.size())) Fail();
    // The queue is emptied after a failed write too; failed_ keeps the failure for later calls.
    pendingFactors_.clear();
    pendingStarts_.clear();
    pendingThumbnails_.clear();
  }
  if (failed_) errno = error_;
  return !failed_;
}

bool FarTileWriter::Close() {
  bool ok = Flush();
  if (file_.IsOpen() && !file_.Close()) Fail();
  if (failed_) errno = error_;
  return ok && !failed_;
}

void FarTileWriter::Fail() {
  // The first failure is the one told: the tiles made since then say nothing new.
  if (failed_) return;
  failed_ = true;
  error_ = errno;
}

}  // namespace builder
