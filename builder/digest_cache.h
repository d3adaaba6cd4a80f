#pragma once
// MD5 of block images with a small per-thread memory of recent images: a block byte for
// byte equal to one digested shortly before on the same thread (sea, flat land) takes
// that digest instead of being digested again. Results are those of DigestBlock.

#include "terrain/block_digest.h"
#include "terrain/terrain_post.h"

namespace builder {

/// DigestBlock(image), served from the calling thread's recent images when one is equal.
terrain::BlockDigest CachedDigest(const terrain::BlockImage& image);

}  // namespace builder
