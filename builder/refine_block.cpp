#include "builder/refine_block.h"

#include <cmath>
#include <cstdlib>

namespace builder {

std::int32_t PerturbStep(std::int32_t a, std::int32_t b, std::int32_t k, std::int32_t f) {
  std::int32_t d = ((b - a) * k) / f;
  auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(d & 0xFFFF));
  int magnitude = std::abs(static_cast<int>(s));
  double p;
  if (magnitude < 50)
    p = 2.0 * s;
  else if (magnitude < 200)
    p = s;
  else if (magnitude < 500)
    p = s * 0.5;
  else
    p = s * 0.25;
  double value = static_cast<double>(a) + static_cast<double>(d) + std::fabs(p);
  return static_cast<std::int32_t>(std::fabs(std::trunc(value)));
}

bool RefineBlock(int bx, int by, int factor, const terrain::LevelReader& level2, terrain::BlockImage& out,
                 const std::function<bool()>& cancelRequested) {
  if (factor != 2 && factor != 4) return false;
  const int f = factor;
  const int span = terrain::kBlockSide / f;  // level-2 posts along the block's side
  const std::uint32_t offset = RefinedTextureOffset(f);
  // The level-2 posts this block descends from, with one more row and column for the
  // right and lower neighbours (elevation 0 outside level 2).
  const int sx0 = (bx % f) * terrain::kBlockSide / f + (bx / f) * terrain::kBlockSide;
  const int sy0 = (by % f) * terrain::kBlockSide / f + (by / f) * terrain::kBlockSide;
  terrain::TerrainPost source[terrain::kBlockSide / 2][terrain::kBlockSide / 2];
  std::int32_t elevation[terrain::kBlockSide / 2 + 1][terrain::kBlockSide / 2 + 1];
  for (int j = 0; j <= span; ++j)
    for (int i = 0; i <= span; ++i) {
      terrain::TerrainPost post;
      elevation[j][i] = level2.ReadPost(sx0 + i, sy0 + j, post) ? static_cast<std::uint16_t>(post.elevation) : 0;
      if (i < span && j < span) source[j][i] = post;
    }

  for (int row0 = 0; row0 <= terrain::kBlockSide - f; row0 += f) {
    for (int col0 = 0; col0 <= terrain::kBlockSide - f; col0 += f) {
      if (cancelRequested && cancelRequested()) return false;
      const int i = col0 / f, j = row0 / f;
      const std::int32_t e00 = elevation[j][i], e10 = elevation[j][i + 1];
      const std::int32_t e01 = elevation[j + 1][i], e11 = elevation[j + 1][i + 1];
      terrain::TerrainPost post = source[j][i];
      post.textureId += offset;
      auto put = [&](int column, int row, std::int32_t value) {
        post.elevation = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
        terrain::SetPost(out, terrain::PostIndex(column, row), post);
      };
      for (int k = 0; k < f; ++k) {
        put(col0, row0 + k, f == 4 ? PerturbStep(e00, e01, k, 4) : e00 + ((e01 - e00) * k) / 2);
        const std::int32_t left = e00 + (k * (e01 - e00)) / f;
        const std::int32_t right = e10 + (k * (e11 - e10)) / f;
        for (int m = 1; m < f; ++m)
          put(col0 + m, row0 + k, f == 2 ? PerturbStep(left, right, m, 2) : left + ((right - left) * m) / 4);
      }
    }
  }
  return true;
}

}  // namespace builder
