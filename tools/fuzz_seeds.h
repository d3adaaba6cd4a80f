#pragma once
// Seed inputs for the libFuzzer targets under fuzz/: small valid files of each format
// (from the theater, texture and elevation generators), framed as each target reads its
// input, plus a few near-valid variants. The same call gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct FuzzSeed {
  std::string name;  ///< file name in the target's folder
  std::vector<std::uint8_t> bytes;
};

struct FuzzSeedSet {
  std::string target;  ///< the target's name without "fuzz_"
  std::vector<FuzzSeed> seeds;
};

/// The seeds of every target, in target-name order. Uses a scratch directory below the
/// system's temporary one; false with `error` set when it cannot be made or written.
bool MakeFuzzSeeds(std::vector<FuzzSeedSet>& sets, std::string* error);

/// Writes every seed as OUTDIR/<target>/<name>, creating the folders. False with `error`
/// naming the file that could not be written.
bool WriteFuzzSeeds(const std::vector<FuzzSeedSet>& sets, const std::string& outDir, std::string* error);

}  // namespace fixtures
