#include "builder/refine_block.h"

#include <cmath>
#include <cstring>

#include "terrain/byte_order.h"

namespace builder {

namespace {

constexpr int S = terrain::kBlockSide;

// First level-2 post column (or row) of the square a refined block descends from.
int SourceX(int bx, int f) { return (bx % f) * S / f + (bx / f) * S; }

}  // namespace

namespace {

// Step d of a linear run from a, raised by the bump of d as a signed 16-bit value.
inline std::int32_t Bumped(std::int32_t a, std::int32_t d) {
  const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(d & 0xFFFF));
  const std::int32_t magnitude = std::abs(static_cast<std::int32_t>(s));
  const std::int32_t linear = a + d;
  if (linear >= 0) {
    // Both terms are non-negative, so truncating the sum drops only the bump's fraction.
    std::int32_t bump;
    if (magnitude < 50)
      bump = 2 * magnitude;
    else if (magnitude < 200)
      bump = magnitude;
    else if (magnitude < 500)
      bump = magnitude / 2;
    else
      bump = magnitude / 4;
    return linear + bump;
  }
  double p;
  if (magnitude < 50)
    p = 2.0 * s;
  else if (magnitude < 200)
    p = s;
  else if (magnitude < 500)
    p = s * 0.5;
  else
    p = s * 0.25;
  return static_cast<std::int32_t>(std::fabs(std::trunc(static_cast<double>(linear) + std::fabs(p))));
}

template <int F>
inline std::int32_t Perturb(std::int32_t a, std::int32_t b, std::int32_t k) {
  return Bumped(a, ((b - a) * k) / F);
}

}  // namespace

std::int32_t PerturbStep(std::int32_t a, std::int32_t b, std::int32_t k, std::int32_t f) {
  return Bumped(a, ((b - a) * k) / f);
}

namespace {

// Row k of a group runs from its left edge value to its right one, each a step of k from
// the group's corner above towards the one below.
template <int F>
inline std::int32_t RowEdge(std::int32_t above, std::int32_t below, int k) {
  return above + (k * (below - above)) / F;
}
// Post 0 of row k: on the group's left edge, from e00 towards e01.
template <int F>
inline std::int32_t RefinedFirst(std::int32_t e00, std::int32_t e01, int k) {
  return F == 4 ? Perturb<4>(e00, e01, k) : e00 + ((e01 - e00) * k) / 2;
}
// Post m > 0 of a row between its edge values `left` and `right`.
template <int F>
inline std::int32_t RefinedAlong(std::int32_t left, std::int32_t right, int m) {
  return F == 2 ? Perturb<2>(left, right, m) : left + ((right - left) * m) / 4;
}

template <int F>
inline std::int32_t Refined(std::int32_t e00, std::int32_t e10, std::int32_t e01, std::int32_t e11, int k, int m) {
  if (m == 0) return RefinedFirst<F>(e00, e01, k);
  return RefinedAlong<F>(RowEdge<F>(e00, e01, k), RowEdge<F>(e10, e11, k), m);
}

// Address of level-2 post (x, y), or nullptr outside level 2.
inline const std::uint8_t* Level2Post(const terrain::LevelReader& level2, int x, int y) {
  const int side = level2.PostsPerSide();
  if (x < 0 || y < 0 || x >= side || y >= side) return nullptr;
  const std::uint8_t* block = level2.Block((y / S) * level2.BlocksPerSide() + x / S);
  if (block == nullptr) return nullptr;
  return block + static_cast<std::size_t>(terrain::PostIndex(x % S, y % S)) * terrain::PostBytes(level2.Layout());
}

inline std::int32_t ElevationOf(const std::uint8_t* post, const terrain::PostFields& fields) {
  return post == nullptr ? 0 : terrain::ReadElevationBits(post, fields);
}

template <int F>
bool RefineBlockOf(int bx, int by, const terrain::LevelReader& level2, terrain::BlockImage& out,
                   const std::function<bool()>& cancelRequested) {
  constexpr int span = S / F;
  const int sx0 = SourceX(bx, F), sy0 = SourceX(by, F);
  const terrain::PostFields& fields = terrain::FieldsOf(level2.Layout());
  // The block's square of 16/f x 16/f level-2 posts and one more row and column of
  // neighbours (elevation 0 outside level 2); each group's post with its texture raised.
  std::int32_t elevation[span + 1][span + 1];
  std::uint8_t source[span][span][terrain::kPostBytes9];
  // The square lies in one level-2 block; its extra column and row may reach the blocks to
  // the right and below, so the posts come from at most four stored copies.
  const std::size_t postBytes = fields.bytes;
  const int posts2 = level2.PostsPerSide(), blocks2 = level2.BlocksPerSide();
  const std::uint8_t* copies[2][2];
  for (int dj = 0; dj < 2; ++dj)
    for (int di = 0; di < 2; ++di) {
      const int x = sx0 / S * S + di * S, y = sy0 / S * S + dj * S;
      copies[dj][di] = x < posts2 && y < posts2 ? level2.Block((y / S) * blocks2 + x / S) : nullptr;
    }
  auto postAt = [&](int x, int y) -> const std::uint8_t* {
    if (x >= posts2 || y >= posts2) return nullptr;
    const std::uint8_t* copy = copies[y / S != sy0 / S][x / S != sx0 / S];
    return copy ? copy + static_cast<std::size_t>(terrain::PostIndex(x % S, y % S)) * postBytes : nullptr;
  };
  for (int j = 0; j <= span; ++j)
    for (int i = 0; i <= span; ++i) {
      const std::uint8_t* post = postAt(sx0 + i, sy0 + j);
      elevation[j][i] = ElevationOf(post, fields);
      if (i < span && j < span) {
        // The post in the 9-byte layout, its texture id raised (a 7-byte id zero-extended).
        // Both layouts end with the same fields from the elevation on.
        constexpr std::size_t kTail = terrain::kPostBytes9 - terrain::kPostFields9.elevation;
        static_assert(terrain::kPostBytes7 - terrain::kPostFields7.elevation == kTail);
        std::uint8_t* nine = source[j][i];
        std::uint32_t texture = 0;
        if (post == nullptr) {
          std::memset(nine + terrain::kPostFields9.elevation, 0, kTail);
        } else {
          texture = terrain::ReadTextureId(post, fields);
          std::memcpy(nine + terrain::kPostFields9.elevation, post + fields.elevation, kTail);
        }
        terrain::WriteU32LE(nine, texture + RefinedTextureOffset(F));
      }
    }

  // One elevation and one post throughout (sea, flat land): every refined post is that
  // post at that elevation, steps and bumps being all 0.
  bool uniform = true;
  for (int j = 0; j <= span && uniform; ++j)
    for (int i = 0; i <= span && uniform; ++i)
      uniform = elevation[j][i] == elevation[0][0] &&
                (i == span || j == span || std::memcmp(source[j][i], source[0][0], terrain::kPostBytes9) == 0);
  if (uniform && !(cancelRequested && cancelRequested())) {
    std::uint8_t post[terrain::kPostBytes9];
    std::memcpy(post, source[0][0], sizeof post);
    terrain::WriteU16LE(post + terrain::kPostFields9.elevation, static_cast<std::uint16_t>(elevation[0][0]));
    // The post in two registers, so that the copies are plain stores: its first 8 bytes
    // and its last.
    static_assert(terrain::kPostBytes9 == sizeof(std::uint64_t) + 1);
    std::uint64_t head;
    std::memcpy(&head, post, sizeof head);
    const std::uint8_t tail = post[sizeof head];
    std::uint8_t* to = out.data();
    for (int p = 0; p < terrain::kPostsPerBlock; ++p, to += terrain::kPostBytes9) {
      std::memcpy(to, &head, sizeof head);
      to[sizeof head] = tail;
    }
    return true;
  }

  for (int j = 0; j < span; ++j) {
    for (int i = 0; i < span; ++i) {
      if (cancelRequested && cancelRequested()) return false;
      const std::int32_t e00 = elevation[j][i], e10 = elevation[j][i + 1];
      const std::int32_t e01 = elevation[j + 1][i], e11 = elevation[j + 1][i + 1];
      for (int k = 0; k < F; ++k) {
        std::uint8_t* p = out.data() + static_cast<std::size_t>(terrain::PostIndex(i * F, j * F + k)) * terrain::kPostBytes9;
        // As Refined<F>, with the row's edge values worked out once.
        const std::int32_t left = RowEdge<F>(e00, e01, k), right = RowEdge<F>(e10, e11, k);
        for (int m = 0; m < F; ++m, p += terrain::kPostBytes9) {
          const std::int32_t value = m == 0 ? RefinedFirst<F>(e00, e01, k) : RefinedAlong<F>(left, right, m);
          std::memcpy(p, source[j][i], terrain::kPostBytes9);
          // Its low 16 bits.
          terrain::WriteU16LE(p + terrain::kPostFields9.elevation, static_cast<std::uint16_t>(value & 0xFFFF));
        }
      }
    }
  }
  return true;
}

}  // namespace

std::int32_t RefinedElevation(std::int32_t e00, std::int32_t e10, std::int32_t e01, std::int32_t e11, int f, int k,
                              int m) {
  return f == 4 ? Refined<4>(e00, e10, e01, e11, k, m) : Refined<2>(e00, e10, e01, e11, k, m);
}

bool RefineBlock(int bx, int by, int factor, const terrain::LevelReader& level2, terrain::BlockImage& out,
                 const std::function<bool()>& cancelRequested) {
  if (factor == 2) return RefineBlockOf<2>(bx, by, level2, out, cancelRequested);
  if (factor == 4) return RefineBlockOf<4>(bx, by, level2, out, cancelRequested);
  return false;
}

void RefinedElevationRow(int bx, int by, int factor, const terrain::LevelReader& level2, int row,
                         std::int32_t* out) {
  const int f = factor;
  const int span = S / f;
  const int sx0 = SourceX(bx, f), sy0 = SourceX(by, f);
  const int k = row % f, j = row / f;
  std::int32_t upper[S / 2 + 1], lower[S / 2 + 1];
  const terrain::PostFields& fields = terrain::FieldsOf(level2.Layout());
  for (int i = 0; i <= span; ++i) {
    upper[i] = ElevationOf(Level2Post(level2, sx0 + i, sy0 + j), fields);
    lower[i] = ElevationOf(Level2Post(level2, sx0 + i, sy0 + j + 1), fields);
  }
  for (int c = 0; c < S; ++c) {
    const int i = c / f, m = c % f;
    out[c] = RefinedElevation(upper[i], upper[i + 1], lower[i], lower[i + 1], f, k, m) & 0xFFFF;
  }
}

}  // namespace builder
