/*
 * Checks Md5 against known digests and the table's bucket choice, chain order, look-up and pool
 * growth. The table tests use hand-made digests instead of real MD5 values, so that each one lands
 * in a chosen bucket.
 */
#include "terrain/block_digest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace terrain {

namespace {
std::string Hex(const BlockDigest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : d) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}
// Sets the word that picks the bucket and, through `tag`, the last byte, so digests can share a
// bucket and still differ.
BlockDigest DigestWithFirstWord(std::uint32_t word, std::uint8_t tag) {
  BlockDigest d{};
  std::memcpy(d.data(), &word, 4);  // test helper on a little-endian host
  d[15] = tag;
  return d;
}
}  // namespace

TEST(Md5, KnownVectors) {
  EXPECT_EQ(Hex(Md5(nullptr, 0)), "d41d8cd98f00b204e9800998ecf8427e");
  const char* abc = "abc";
  EXPECT_EQ(Hex(Md5(reinterpret_cast<const std::uint8_t*>(abc), 3)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(BlockDigestTable, BucketIsFirstWordModulo977) {
  // 977 wraps to bucket 0 and 978 to bucket 1; the largest word shows that the modulo is taken
  // unsigned.
  EXPECT_EQ(BlockDigestTable::BucketOf(DigestWithFirstWord(977, 0)), 0u);
  EXPECT_EQ(BlockDigestTable::BucketOf(DigestWithFirstWord(978, 0)), 1u);
  EXPECT_EQ(BlockDigestTable::BucketOf(DigestWithFirstWord(0xFFFFFFFFu, 0)), 0xFFFFFFFFu % 977);
}

TEST(BlockDigestTable, NewestEntryHeadsItsChainAndAllBytesCount) {
  BlockDigestTable table;
  // Three digests in bucket 5 that differ only in their last byte.
  table.Add(DigestWithFirstWord(5, 1), 100);
  // The first word 982 leaves the remainder 5, so a different word joins the same chain.
  table.Add(DigestWithFirstWord(5 + 977, 2), 200);
  table.Add(DigestWithFirstWord(5, 3), 300);
  EXPECT_EQ(table.Chain(5), (std::vector<std::uint32_t>{300, 200, 100}));
  EXPECT_EQ(table.Find(DigestWithFirstWord(5, 1)), 100u);
  EXPECT_EQ(table.Find(DigestWithFirstWord(5, 3)), 300u);
  // Tag 4 shares its first word with stored digests but was never added, so matching the bucket
  // alone must not count as a hit.
  EXPECT_FALSE(table.Find(DigestWithFirstWord(5, 4)));
}

TEST(BlockDigestTable, EntriesArePooledTenAtATime) {
  BlockDigestTable table;
  EXPECT_EQ(table.PoolCount(), 0u);
  for (std::uint32_t i = 0; i < 10; ++i) table.Add(DigestWithFirstWord(i, 0), i);
  EXPECT_EQ(table.PoolCount(), 1u);
  // The eleventh entry no longer fits the first pool of ten; the look-ups below show that the
  // earlier entries survive the second allocation.
  table.Add(DigestWithFirstWord(10, 0), 10);
  EXPECT_EQ(table.PoolCount(), 2u);
  for (std::uint32_t i = 0; i <= 10; ++i) EXPECT_EQ(table.Find(DigestWithFirstWord(i, 0)), i);
}

}  // namespace terrain
