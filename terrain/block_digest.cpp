#include "terrain/block_digest.h"

#include <openssl/evp.h>

#include <cstring>

#include "terrain/byte_order.h"

namespace terrain {

namespace {
// One reusable digest context per thread; EVP_Digest would allocate one per call.
struct Md5Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Md5Context() { EVP_MD_CTX_free(ctx); }
};
}  // namespace

BlockDigest Md5(const std::uint8_t* data, std::size_t size) {
  thread_local Md5Context context;
  BlockDigest digest{};
  unsigned int length = 0;
  EVP_DigestInit_ex(context.ctx, EVP_md5(), nullptr);
  EVP_DigestUpdate(context.ctx, data, size);
  EVP_DigestFinal_ex(context.ctx, digest.data(), &length);
  return digest;
}

BlockDigestTable::BlockDigestTable() : buckets_(kBuckets, nullptr) {}

std::size_t BlockDigestTable::BucketOf(const BlockDigest& digest) {
  return ReadU32LE(digest.data()) % kBuckets;
}

std::optional<std::uint32_t> BlockDigestTable::Find(const BlockDigest& digest) const {
  for (const Entry* e = buckets_[BucketOf(digest)]; e != nullptr; e = e->next)
    if (e->digest == digest) return e->offset;
  return std::nullopt;
}

void BlockDigestTable::Add(const BlockDigest& digest, std::uint32_t offset) {
  if (usedInPool_ == kPoolSize) {
    pools_.push_back(std::make_unique<Entry[]>(kPoolSize));
    usedInPool_ = 0;
  }
  Entry* entry = &pools_.back()[usedInPool_++];
  std::size_t bucket = BucketOf(digest);
  *entry = Entry{digest, offset, buckets_[bucket]};
  buckets_[bucket] = entry;
}

std::vector<std::uint32_t> BlockDigestTable::Chain(std::size_t bucket) const {
  std::vector<std::uint32_t> offsets;
  for (const Entry* e = buckets_.at(bucket); e != nullptr; e = e->next) offsets.push_back(e->offset);
  return offsets;
}

}  // namespace terrain
