#pragma once
// Random access to the posts of one level: theater.lN and theater.oN mapped whole, posts
// read and written by level coordinates in the layout the caller names.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/mapped_file.h"
#include "terrain/terrain_post.h"

namespace platform {
class Messages;
}

namespace terrain {

class LevelReader {
 public:
  /// `messages` receives the "Can't open file" report of a failed Open (may be null);
  /// `caption` is the caption of that box.
  explicit LevelReader(platform::Messages* messages = nullptr, std::string caption = "Error");

  /// Maps `levelPath` (theater.lN) and its offset file in `mode`. On failure shows the
  /// report naming the file that failed and returns false; the block count then keeps its
  /// earlier value. An offset file whose size is not 4 x N x N bytes is refused the same
  /// way, so no level is read at a guessed size.
  bool Open(const std::string& levelPath, platform::MapMode mode);
  void Close();

  int BlocksPerSide() const { return blocksPerSide_; }
  int PostsPerSide() const { return blocksPerSide_ * kBlockSide; }
  PostLayout Layout() const { return layout_; }
  void SetLayout(PostLayout layout) { layout_ = layout; }
  bool Writable() const { return blocks_.Mode() == platform::MapMode::ReadWrite && blocks_.IsMapped(); }

  /// The stored copy of block b, or nullptr when b is out of range or its copy does not
  /// lie wholly inside the post-block file.
  std::uint8_t* Block(int b) const;
  /// The first block whose entry points outside the post-block file, if any.
  std::optional<int> FirstBadBlock() const;

  /// Reads post (x, y); false with `out` untouched when outside the level or its block is missing.
  bool ReadPost(int x, int y, TerrainPost& out) const;
  /// Writes post (x, y) into the file; false on a read-only reader or as ReadPost.
  bool WritePost(int x, int y, const TerrainPost& in);

 private:
  std::uint8_t* PostAddress(int x, int y) const;

  platform::Messages* messages_;
  std::string caption_;
  platform::MappedFile blocks_;
  platform::MappedFile offsets_;
  int blockCount_ = 0;
  int blocksPerSide_ = 0;
  PostLayout layout_ = PostLayout::Seven;
};

}  // namespace terrain
