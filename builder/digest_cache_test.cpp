#include "builder/digest_cache.h"

#include <gtest/gtest.h>

namespace builder {

TEST(CachedDigest, EqualsTheDigestOfEveryImageItIsGiven) {
  terrain::BlockImage sea{};
  sea.fill(7);
  // Images that differ from `sea` in one byte anywhere, asked for between repeats of it.
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, sea.size() - 1}) {
    terrain::BlockImage changed = sea;
    changed[at] ^= 1;
    EXPECT_EQ(CachedDigest(sea), terrain::DigestBlock(sea));
    EXPECT_EQ(CachedDigest(changed), terrain::DigestBlock(changed)) << at;
    EXPECT_EQ(CachedDigest(sea), terrain::DigestBlock(sea));
  }
  for (std::uint8_t v = 0; v < 200; ++v) {  // more images than it keeps
    terrain::BlockImage image{};
    image.fill(v);
    EXPECT_EQ(CachedDigest(image), terrain::DigestBlock(image));
    EXPECT_EQ(CachedDigest(image), terrain::DigestBlock(image));
  }
}

}  // namespace builder
