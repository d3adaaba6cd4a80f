#pragma once
// A level's normals are computed while its blocks are made, so each stored block is
// written with the normals of its first position. Where later positions share the block,
// it must end with the normals of the last of them (as a pass over the finished file
// would leave it); those normals are kept here and written into the file once the level
// is complete.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "terrain/terrain_post.h"

namespace builder {

class NormalPatches {
 public:
  /// At most `limit` blocks are kept; beyond that the caller recomputes the level's
  /// normals from the file instead.
  explicit NormalPatches(std::size_t limit) : limit_(limit) {}

  /// The stored block at `offset` now ends with the normal bytes of `image`.
  void Record(std::uint32_t offset, const terrain::BlockImage& image);
  /// Tells whether the block stored as number `ordinal` (its offset / block size) now ends
  /// as level ground throughout. A block that does, shared by a position where it is level
  /// ground too, needs nothing recorded.
  void SetLevelGround(std::size_t ordinal, bool levelGround);
  bool LevelGround(std::size_t ordinal) const { return ordinal < levelGround_.size() && levelGround_[ordinal]; }
  bool Overflowed() const { return overflowed_; }
  std::size_t Size() const { return patches_.size(); }
  /// Writes the kept normals into the closed level file at `levelPath`. False (errno
  /// tells why) when the file cannot be opened, read or written.
  bool Apply(const std::string& levelPath, terrain::PostLayout layout) const;

 private:
  std::size_t limit_;
  bool overflowed_ = false;
  std::unordered_map<std::uint32_t, std::array<std::uint8_t, 2 * terrain::kPostsPerBlock>> patches_;
  std::vector<bool> levelGround_;
};

}  // namespace builder
