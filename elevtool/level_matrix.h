#pragma once
// A whole level held in memory, post by post in row-major order (post (x, y) is entry
// x + y * postsAcross). The fields live in separate arrays so that the passes that read
// one field of every post (elevations for the normals) walk dense memory.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/reserved_memory.h"
#include "terrain/terrain_post.h"

namespace elevtool {

class LevelMatrix {
 public:
  LevelMatrix() = default;
  ~LevelMatrix() { Release(); }
  LevelMatrix(LevelMatrix&& other) noexcept { *this = std::move(other); }
  LevelMatrix& operator=(LevelMatrix&& other) noexcept;
  LevelMatrix(const LevelMatrix&) = delete;
  LevelMatrix& operator=(const LevelMatrix&) = delete;

  /// Replaces the contents with a zeroed matrix of postsAcross x postsDown posts. False
  /// (and empty) when the sizes are not positive or the memory cannot be had.
  bool Allocate(int postsAcross, int postsDown);
  /// Frees the posts; the matrix is empty afterwards.
  void Release();

  bool Empty() const { return count_ == 0; }
  int PostsAcross() const { return across_; }
  int PostsDown() const { return down_; }
  std::size_t Count() const { return count_; }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(across_);
  }

  terrain::TerrainPost Get(std::size_t i) const {
    return {textureIds_[i], elevations_[i], colours_[i], headings_[i], tilts_[i]};
  }
  void Set(std::size_t i, const terrain::TerrainPost& post) {
    textureIds_[i] = post.textureId;
    elevations_[i] = post.elevation;
    colours_[i] = post.colour;
    headings_[i] = post.normalHeading;
    tilts_[i] = post.normalTilt;
  }

  std::uint32_t* TextureIds() const { return textureIds_; }
  std::int16_t* Elevations() const { return elevations_; }
  std::uint8_t* Colours() const { return colours_; }
  std::uint8_t* Headings() const { return headings_; }
  std::uint8_t* Tilts() const { return tilts_; }

 private:
  int across_ = 0;
  int down_ = 0;
  std::size_t count_ = 0;
  // One block of memory holds the five arrays.
  platform::ReservedMemory memory_;
  std::uint32_t* textureIds_ = nullptr;
  std::int16_t* elevations_ = nullptr;
  std::uint8_t* colours_ = nullptr;
  std::uint8_t* headings_ = nullptr;
  std::uint8_t* tilts_ = nullptr;
};

}  // namespace elevtool
