#pragma once
// Far tiles: 32 x 32 palette images, one per distinct sequence of level-2 texture ids of a
// coarse post's group (its FarTileKey), numbered in creation order and appended to
// texture/farTiles.raw as they are made.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "builder/thumbnail.h"
#include "platform/output_file.h"
#include "terrain/terrain_post.h"

namespace builder {

inline constexpr std::size_t kFarTileBytes = 1024;  ///< 32 rows of 32 palette indices
/// With 16-bit texture ids on disk the indices 0 to 65534 are all there are.
inline constexpr std::uint32_t kMaxFarTiles7 = 65535;

/// Assembles a far tile from the thumbnails of a key of f x f ids (nullptr: all zeros).
/// The square of id k (k = f dy + dx) starts at row ((f - 1 - dy) 32) / f, column
/// (dx 32) / f, so the key's first row of ids fills the bottom row of squares; each
/// square takes every (f/2)-th pixel of every (f/2)-th thumbnail row.
void AssembleFarTile(const Thumbnail* const* thumbnails, int f, std::uint8_t* tile);

/// Hash of a key; keys are compared whole, so any hash serves. Thread-safe.
std::uint64_t HashFarTileKey(const std::uint32_t* ids, std::size_t n);

class FarTileWriter {
 public:
  /// In the 7-byte `layout` texture ids are 16-bit on disk, so at most 65535 far tiles exist.
  FarTileWriter(ThumbnailSource& thumbnails, terrain::PostLayout layout);
  ~FarTileWriter() { Close(); }
  FarTileWriter(const FarTileWriter&) = delete;
  FarTileWriter& operator=(const FarTileWriter&) = delete;

  /// From the next Create on, the tiles are written by a thread of their own.
  void SetBackgroundWrites(bool on) { file_.SetBackground(on); }
  /// Creates `path` anew for the tiles. False (errno tells why) when it cannot.
  bool Create(const std::string& path);
  /// The far tile of the key `ids` (f x f ids, row dy = 0 first, within a row dx = 0
  /// first). A new key gets the next index and its tile is queued for the file; with the
  /// 7-byte layout and 65535 tiles made, a new key gets 0 and nothing is made.
  std::uint32_t FarTileFor(const std::uint32_t* ids, int f, std::uint64_t hash);
  std::uint32_t FarTileFor(std::span<const std::uint32_t> ids, int f) {
    return FarTileFor(ids.data(), f, HashFarTileKey(ids.data(), ids.size()));
  }
  /// Index of a key made before, or -1.
  std::int64_t Lookup(std::span<const std::uint32_t> ids) const;
  /// Far tiles made so far (records of farTiles.raw once flushed).
  std::uint32_t Count() const { return count_; }
  /// Writes the queued tiles to the file. False once any write has failed, also one made
  /// while tiles were queued; errno then tells why the first one failed.
  bool Flush();
  /// Flushes and closes the file. False (errno as Flush) when that or any earlier write failed.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  // Open-addressing table of the keys of one length (keys of different lengths never match).
  struct KeyTable {
    std::size_t length = 0;
    std::vector<std::uint32_t> keys;      // `length` ids per key, in insertion order
    std::vector<std::uint32_t> indices;   // far-tile index per key
    std::vector<std::uint64_t> hashes;    // hash per key, so that growing never rehashes keys
    std::vector<std::uint64_t> slots;     // hash high half << 32 | key ordinal + 1; 0 = empty
    std::int64_t Find(const std::uint32_t* ids, std::uint64_t hash) const;
    void Insert(const std::uint32_t* ids, std::uint64_t hash, std::uint32_t index);
    void Grow();
  };
  KeyTable& TableFor(std::size_t length);
  const KeyTable* FindTable(std::size_t length) const;

  ThumbnailSource& thumbnails_;
  terrain::PostLayout layout_;
  std::vector<KeyTable> tables_;
  std::uint32_t count_ = 0;
  // Tiles made but not yet written: their factor and thumbnails, in index order.
  std::vector<int> pendingFactors_;
  std::vector<std::size_t> pendingStarts_;
  std::vector<const Thumbnail*> pendingThumbnails_;
  std::vector<std::uint8_t> flushBuffer_;
  void Fail();

  platform::OutputFile file_{1 << 20};
  bool failed_ = false;
  int error_ = 0;  // errno of the first failed write
};

}  // namespace builder
