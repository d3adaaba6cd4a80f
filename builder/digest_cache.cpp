#include "builder/digest_cache.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace builder {

namespace {

constexpr std::size_t kEntries = 64;  // direct-mapped by hash
constexpr int kMaxCredit = 8;

struct Entry {
  bool used = false;
  int credit = 0;  // hits not yet spent: a block that keeps coming back keeps its place
  std::uint64_t hash = 0;
  terrain::BlockImage image;
  terrain::BlockDigest digest;
};

// Any quick hash serves: a match is confirmed byte for byte. It reads one 32-byte
// stretch in four, which tells repeated blocks from the rest well enough.
std::uint64_t QuickHash(const terrain::BlockImage& image) {
  std::uint64_t lane[4] = {1, 2, 3, 4};
  for (std::size_t i = 0; i + 32 <= image.size(); i += 128)
    for (int l = 0; l < 4; ++l) {
      std::uint64_t word;
      std::memcpy(&word, image.data() + i + 8 * l, sizeof word);
      lane[l] = (lane[l] ^ word) * 0xff51afd7ed558ccdULL;
    }
  std::uint64_t h = lane[0] ^ (lane[1] >> 7) ^ (lane[2] << 11) ^ (lane[3] >> 17);
  h *= 0x9e3779b97f4a7c15ULL;
  return h ^ (h >> 32);
}

}  // namespace

terrain::BlockDigest CachedDigest(const terrain::BlockImage& image) {
  thread_local std::array<Entry, kEntries> entries;
  const std::uint64_t hash = QuickHash(image);
  Entry& entry = entries[hash % kEntries];
  if (entry.used && entry.hash == hash && entry.image == image) {
    entry.credit = std::min(entry.credit + 1, kMaxCredit);
    return entry.digest;
  }
  const terrain::BlockDigest digest = terrain::DigestBlock(image);
  if (entry.used && entry.credit > 0) {
    --entry.credit;  // one-off blocks pass by a block that repeats
    return digest;
  }
  entry.used = true;
  entry.hash = hash;
  entry.image = image;
  entry.digest = digest;
  return digest;
}

}  // namespace builder
