/*
 * Collects the normal bytes of blocks in memory, keyed by file offset, and later writes them into
 * the level file in one go. Record stops for good once a new offset would exceed the limit, and
 * drops what it held. Apply then has nothing to write and still returns true, so overflowed_ alone
 * tells that case from an empty set.
 */
#include "builder/normal_patches.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file.h"
#include "terrain/block_fields.h"

namespace builder {

void NormalPatches::Record(std::uint32_t offset, const terrain::BlockImage& image) {
  if (overflowed_) return;
  auto it = patches_.find(offset);
  if (it == patches_.end()) {
    // Only a new offset counts towards the limit; a known one has its normals replaced.
    if (patches_.size() >= limit_) {
      overflowed_ = true;
      patches_.clear();
      return;
    }
    it = patches_.emplace(offset, std::array<std::uint8_t, 2 * terrain::kPostsPerBlock>{}).first;
  }
  for (int i = 0; i < terrain::kPostsPerBlock; ++i) {
    const terrain::NormalBytes normal = terrain::StoredNormal(image.data(), terrain::kPostFields9, i);
    it->second[2 * static_cast<std::size_t>(i)] = normal.heading;
    it->second[2 * static_cast<std::size_t>(i) + 1] = normal.tilt;
  }
}

void NormalPatches::SetLevelGround(std::size_t ordinal, bool levelGround) {
  // Ordinals beyond the end count as false, so storing false there needs no growth. Otherwise the
  // size at least doubles: from 10 entries, ordinal 10 gives 20 and ordinal 50 gives 51.
  if (ordinal >= levelGround_.size()) {
    if (!levelGround) return;
    levelGround_.resize(std::max(ordinal + 1, 2 * levelGround_.size()), false);
  }
  levelGround_[ordinal] = levelGround;
}

bool NormalPatches::Apply(const std::string& levelPath, terrain::PostLayout layout) const {
  if (patches_.empty()) return true;
  platform::File file;
  if (!file.OpenReadWrite(levelPath)) return false;
  std::vector<std::uint32_t> offsets;
  offsets.reserve(patches_.size());
  for (const auto& entry : patches_) offsets.push_back(entry.first);
  // The map has no useful order; sorting makes the file be visited front to back.
  std::sort(offsets.begin(), offsets.end());
  const terrain::PostFields& fields = terrain::FieldsOf(layout);
  const std::size_t blockBytes = terrain::BlockBytes(layout);
  std::uint8_t block[terrain::kBlockImageBytes];
  bool ok = true;
  for (std::uint32_t offset : offsets) {
    const auto& normals = patches_.at(offset);
    // A block past the end means the file changed under us (errno EIO).
    if (file.ReadAt(offset, block, blockBytes) != blockBytes) { ok = false; break; }
    for (int i = 0; i < terrain::kPostsPerBlock; ++i) {
      const auto k = 2 * static_cast<std::size_t>(i);
      terrain::SetStoredNormal(block, fields, i, {normals[k], normals[k + 1]});
    }
    if (!file.WriteAt(offset, block, blockBytes)) { ok = false; break; }
  }
  // Close may change errno, so the value from a failed read or write is kept and restored.
  const int error = errno;
  if (!file.Close() && ok) return false;
  errno = error;
  return ok;
}

}  // namespace builder
