/*
 * Keeps digest-to-offset pairs in bucket chains and answers look-ups through a separate
 * open-addressed index. Add takes an entry from a pool, links it at the head of its chain and then
 * hands it to the index; Find reads only the index. Chains and index both point into the pools,
 * whose arrays stay where they are while the list of pools grows.
 */
#include "terrain/block_digest.h"

#include <cstring>

#include "terrain/byte_order.h"

namespace terrain {

BlockDigestTable::BlockDigestTable() : buckets_(kBuckets, nullptr) {}

std::size_t BlockDigestTable::BucketOf(const BlockDigest& digest) {
  return ReadU32LE(digest.data()) % kBuckets;
}

// Reads both halves in host byte order, which only this in-memory index sees; BucketOf reads
// little-endian, so a digest has the same bucket on every host.
std::uint64_t BlockDigestTable::IndexHash(const BlockDigest& digest) {
  std::uint64_t low = 0, high = 0;
  std::memcpy(&low, digest.data(), sizeof low);
  std::memcpy(&high, digest.data() + 8, sizeof high);
  std::uint64_t h = low ^ (high * 0x9e3779b97f4a7c15ULL);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 29);
}

std::optional<std::uint32_t> BlockDigestTable::Find(const BlockDigest& digest) const {
  if (index_.empty()) return std::nullopt;
  const std::uint64_t hash = IndexHash(digest);
  const std::size_t mask = index_.size() - 1;
  // Ends at an empty slot, and there is one because Add keeps at least half of the slots empty.
  for (std::size_t at = hash & mask; index_[at].entry != nullptr; at = (at + 1) & mask)
    if (index_[at].hash == hash && index_[at].entry->digest == digest) return index_[at].entry->offset;
  return std::nullopt;
}

void BlockDigestTable::IndexInsert(const Entry* entry, std::uint64_t hash) {
  const std::size_t mask = index_.size() - 1;
  std::size_t at = hash & mask;
  for (; index_[at].entry != nullptr; at = (at + 1) & mask)
    if (index_[at].hash == hash && index_[at].entry->digest == entry->digest) {
      index_[at].entry = entry;  // the newer entry heads the chain
      return;
    }
  index_[at] = Slot{hash, entry};
  ++indexed_;
}

void BlockDigestTable::Add(const BlockDigest& digest, std::uint32_t offset) {
  // usedInPool_ starts at kPoolSize, so the first Add allocates a pool too.
  if (usedInPool_ == kPoolSize) {
    pools_.push_back(std::make_unique<Entry[]>(kPoolSize));
    usedInPool_ = 0;
  }
  Entry* entry = &pools_.back()[usedInPool_++];
  std::size_t bucket = BucketOf(digest);
  *entry = Entry{digest, offset, buckets_[bucket]};
  buckets_[bucket] = entry;
  // Grows before the insert: with 1024 slots and 512 indexed digests, 513 x 2 = 1026 doubles the
  // table. Sizes stay powers of two, as the masks require.
  if ((indexed_ + 1) * 2 > index_.size()) {
    std::vector<Slot> old = std::move(index_);
    index_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    indexed_ = 0;
    for (const Slot& slot : old)
      if (slot.entry != nullptr) IndexInsert(slot.entry, slot.hash);
  }
  IndexInsert(entry, IndexHash(digest));
}

std::vector<std::uint32_t> BlockDigestTable::Chain(std::size_t bucket) const {
  std::vector<std::uint32_t> offsets;
  for (const Entry* e = buckets_.at(bucket); e != nullptr; e = e->next) offsets.push_back(e->offset);
  return offsets;
}

}  // namespace terrain
