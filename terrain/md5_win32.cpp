// Md5 over the system's CNG (bcrypt.dll).
#include "terrain/block_digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

namespace terrain {

namespace {

/// The MD5 provider, opened once for the process; its handle may be shared by threads.
BCRYPT_ALG_HANDLE Md5Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0) < 0) std::abort();
    return handle;
  }();
  return provider;
}

}  // namespace

BlockDigest Md5(const std::uint8_t* data, std::size_t size) {
  BlockDigest digest{};
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The system's MD5 cannot fail on memory it is given, short of the process having none
  // left: a digest that silently came out wrong would make two different blocks one.
  if (BCryptCreateHash(Md5Provider(), &hash, nullptr, 0, nullptr, 0, 0) < 0) std::abort();
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    if (BCryptHashData(hash, const_cast<PUCHAR>(data), piece, 0) < 0) std::abort();
    data += piece;
    size -= piece;
  }
  if (BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0) std::abort();
  BCryptDestroyHash(hash);
  return digest;
}

}  // namespace terrain
