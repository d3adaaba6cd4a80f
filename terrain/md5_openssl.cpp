// Md5 over OpenSSL's libcrypto.
#include "terrain/block_digest.h"

// The one-shot MD5 functions, not EVP: an EVP digest initialisation looks the algorithm up
// under a process-wide lock, which threads digesting blocks side by side queue on.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace terrain {

BlockDigest Md5(const std::uint8_t* data, std::size_t size) {
  BlockDigest digest{};
  MD5_CTX context;
  MD5_Init(&context);
  MD5_Update(&context, data, size);
  MD5_Final(digest.data(), &context);
  return digest;
}

}  // namespace terrain
