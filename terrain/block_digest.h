#pragma once
// MD5 digests of block images and the table that maps them to stored offsets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "terrain/terrain_post.h"

namespace terrain {

/// A 16-byte MD5 digest.
using BlockDigest = std::array<std::uint8_t, 16>;

/// MD5 of `size` bytes. Thread-safe.
BlockDigest Md5(const std::uint8_t* data, std::size_t size);

/// MD5 of a 2304-byte block image; whichever layout is written, this is the block's key.
inline BlockDigest DigestBlock(const BlockImage& image) { return Md5(image.data(), image.size()); }

/// Hash table from digest to stored offset: 977 buckets, chains with the newest entry at
/// the head, entries taken from pools of 10 and freed only with the table.
class BlockDigestTable {
 public:
  static constexpr std::size_t kBuckets = 977;
  static constexpr std::size_t kPoolSize = 10;

  BlockDigestTable();
  /// The offset stored for `digest`, if any.
  std::optional<std::uint32_t> Find(const BlockDigest& digest) const;
  /// Adds digest -> offset at the head of its bucket's chain.
  void Add(const BlockDigest& digest, std::uint32_t offset);
  /// Bucket of a digest: its first 4 bytes as a little-endian uint32, modulo 977.
  static std::size_t BucketOf(const BlockDigest& digest);
  /// Number of pools allocated so far (entries / 10, rounded up).
  std::size_t PoolCount() const { return pools_.size(); }
  /// Offsets of a bucket's chain from head to tail (for tests of the chain order).
  std::vector<std::uint32_t> Chain(std::size_t bucket) const;

 private:
  struct Entry {
    BlockDigest digest;
    std::uint32_t offset;
    Entry* next;
  };
  // Index over the chains so that a look-up stays about one probe however long they grow
  // (a level of n distinct blocks has chains of n / 977): open addressing, each slot the
  // entry a walk of its chain from the head would meet first for that digest.
  struct Slot {
    std::uint64_t hash = 0;
    const Entry* entry = nullptr;
  };
  static std::uint64_t IndexHash(const BlockDigest& digest);
  void IndexInsert(const Entry* entry, std::uint64_t hash);
  std::vector<Entry*> buckets_;
  std::vector<std::unique_ptr<Entry[]>> pools_;
  std::vector<Slot> index_;
  std::size_t indexed_ = 0;
  std::size_t usedInPool_ = kPoolSize;
};

}  // namespace terrain
