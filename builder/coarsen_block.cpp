/*
 * Builds one block of a coarser level from level 2 in two steps: collecting copies posts and
 * gathers each f x f group's texture ids as a key, then assigning replaces each copied texture id
 * with the far tile of that key. Collecting writes only to the caller's buffers, while assigning
 * goes through the shared FarTileWriter. CoarsenBlock runs both and can stop between posts of the
 * second step.
 */
#include "builder/coarsen_block.h"

#include <vector>

#include "builder/build_texts.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"

namespace builder {

void CollectCoarseBlock(int bx, int by, int f, const terrain::LevelReader& level2, terrain::BlockImage& out,
                        std::span<std::uint32_t> keys, std::span<std::uint64_t> hashes) {
  const std::size_t n = static_cast<std::size_t>(f) * static_cast<std::size_t>(f);
  const terrain::PostLayout layout = level2.Layout();
  const terrain::PostFields& fields = terrain::FieldsOf(layout);
  const std::size_t postBytes = fields.bytes;
  const int blocks2 = level2.BlocksPerSide();
  for (int r = 0; r < terrain::kBlockSide; ++r) {
    // For f = 4, by = 1, r = 3 this gives y = 4 * (16 + 3) = 76: level-2 block row 4, row 12
    // inside that block.
    const int y = f * (terrain::kBlockSide * by + r);
    // Starts over on each row, because the new y may fall in another level-2 block row while the
    // column is the same.
    int cachedColumn = -1;  // level-2 block column whose copy `block` is
    const std::uint8_t* block = nullptr;
    for (int c = 0; c < terrain::kBlockSide; ++c) {
      const int index = terrain::PostIndex(c, r);
      const int x = f * (terrain::kBlockSide * bx + c);
      // f divides 16 and x, y are multiples of f, so the group lies in one level-2 block.
      if (x / terrain::kBlockSide != cachedColumn) {
        cachedColumn = x / terrain::kBlockSide;
        // Beyond the level's edge there is no block to read: the post keeps its default values and
        // its key is all zero ids.
        const bool inside = x < level2.PostsPerSide() && y < level2.PostsPerSide();
        block = inside ? level2.Block((y / terrain::kBlockSide) * blocks2 + cachedColumn) : nullptr;
      }
      // The coarse post is the group's first level-2 post, whole.
      terrain::TerrainPost post;
      const std::uint8_t* first =
          block ? block + static_cast<std::size_t>(terrain::PostIndex(x % terrain::kBlockSide, y % terrain::kBlockSide)) * postBytes
                : nullptr;
      if (first != nullptr) post = terrain::DecodePost(first, layout);
      terrain::SetPost(out, index, post);
      // Keys lie end to end by post index, n ids each: with f = 2, post 17 starts at id 68.
      std::uint32_t* key = keys.data() + static_cast<std::size_t>(index) * n;
      for (int dy = 0; dy < f; ++dy)
        for (int dx = 0; dx < f; ++dx) {
          std::uint32_t id = 0;
          if (block != nullptr) {
            const int px = (x + dx) % terrain::kBlockSide, py = (y + dy) % terrain::kBlockSide;
            const std::uint8_t* p = block + static_cast<std::size_t>(terrain::PostIndex(px, py)) * postBytes;
            id = terrain::ReadTextureId(p, fields);
          }
          key[dy * f + dx] = id;
        }
      if (!hashes.empty()) hashes[static_cast<std::size_t>(index)] = HashFarTileKey(key, n);
    }
  }
}

void AssignFarTiles(terrain::BlockImage& out, int f, std::span<const std::uint32_t> keys,
                    std::span<const std::uint64_t> hashes, FarTileWriter& farTiles) {
  const std::size_t n = static_cast<std::size_t>(f) * static_cast<std::size_t>(f);
  for (int index = 0; index < terrain::kPostsPerBlock; ++index) {
    const std::uint32_t* key = keys.data() + static_cast<std::size_t>(index) * n;
    const std::uint64_t hash = hashes.empty() ? HashFarTileKey(key, n) : hashes[static_cast<std::size_t>(index)];
    // Only the texture id is overwritten, in place within the 9-byte post; the copied elevation,
    // colour and normals stay.
    std::uint8_t* post = out.data() + static_cast<std::size_t>(index) * terrain::kPostBytes9;
    terrain::WriteU32LE(post + terrain::kPostFields9.textureId, farTiles.FarTileFor(key, f, hash));
  }
}

bool CoarsenBlock(int bx, int by, int f, const terrain::LevelReader& level2, terrain::BlockImage& out,
                  FarTileWriter& farTiles, BuildServices& services) {
  std::vector<std::uint32_t> keys(CoarseKeyIds(f));
  CollectCoarseBlock(bx, by, f, level2, out, keys, {});
  const std::size_t n = static_cast<std::size_t>(f) * static_cast<std::size_t>(f);
  for (int index = 0; index < terrain::kPostsPerBlock; ++index) {
    // On a stop, posts before this one already hold far tiles while the rest still hold level-2
    // texture ids, so the block is a mix.
    if (services.CancelRequested()) return false;
    const std::uint32_t* key = keys.data() + static_cast<std::size_t>(index) * n;
    std::uint8_t* post = out.data() + static_cast<std::size_t>(index) * terrain::kPostBytes9;
    terrain::WriteU32LE(post + terrain::kPostFields9.textureId, farTiles.FarTileFor(key, f, HashFarTileKey(key, n)));
  }
  services.SetCounterText(platform::ProgressField::SecondCounter,
                          platform::FormatText(kFarTileCounter, {std::to_string(farTiles.Count())}));
  return true;
}

}  // namespace builder
