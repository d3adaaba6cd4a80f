#pragma once
// The two bytes a post stores for its surface normal, and the normal of a post from the
// elevation differences of its four direct neighbours. The builder and the elevation tool
// both encode through these, each with its own parameters: the builder with its own value
// of pi and the 256-step tilt, the elevation tool with std::numbers::pi and either tilt.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace terrain {

/// The two normal bytes of a post.
struct NormalBytes {
  std::uint8_t heading = 0;
  std::uint8_t tilt = 0;
  friend bool operator==(const NormalBytes&, const NormalBytes&) = default;
};

/// The vertical term of the normals of a level is this over its posts per side: the
/// elevation differences are in feet, the post spacing shrinks as the level gets finer.
inline constexpr double kNormalVerticalScale = 3652218.846;

/// The unit normal (nx, ny, nz), nz vertical.
struct UnitNormal {
  double nx = 0;
  double ny = 0;
  double nz = 1;
};

/// (a, b, verticalTerm) normalised, for a = e(x, y - 1) - e(x, y + 1) and
/// b = e(x - 1, y) - e(x + 1, y) and verticalTerm = kNormalVerticalScale / postsPerSide.
inline UnitNormal SlopeNormal(std::int32_t a, std::int32_t b, double verticalTerm) {
  const double da = a, db = b;
  const double length = 1.0 / std::sqrt(da * da + db * db + verticalTerm * verticalTerm);
  return {da * length, db * length, verticalTerm * length};
}

/// floor(value) as a byte of at most `top`; negative products (and NaN) store as 0.
inline std::uint8_t FloorToByte(double value, double top) {
  if (!(value > 0)) return 0;
  return static_cast<std::uint8_t>(std::min(std::floor(value), top));
}

/// Heading byte: floor(phi * 255.99 / (2 pi)) with phi = atan2(ny, nx) taken into [0, 2 pi);
/// when |nx| < 1e-6, phi = pi/2 for ny >= 0 and 3 pi/2 otherwise. Level ground gives 63.
inline std::uint8_t EncodeHeading(double nx, double ny, double pi = std::numbers::pi) {
  double phi;
  if (std::fabs(nx) >= 1e-6)
    phi = std::atan2(ny, nx);
  else
    phi = ny >= 0 ? pi * 0.5 : pi * 1.5;
  if (phi < 0) phi += pi + pi;
  return FloorToByte(phi * 255.99 / (pi + pi), 255);
}

/// 256-step tilt byte: floor(asin(nz) * 255.99 / (pi/2)), the elevation of the normal
/// above the horizon; level ground gives 255, negative products 0.
inline std::uint8_t EncodeTilt256(double nz, double pi = std::numbers::pi) {
  return FloorToByte(std::asin(nz) * 255.99 / (pi * 0.5), 255);
}

/// 64-step tilt byte: floor(atan2(sqrt(nx^2 + ny^2), nz) * 63.99 / (pi/2)), the angle of
/// the normal from the vertical; level ground gives 0.
inline std::uint8_t EncodeTilt64(double nx, double ny, double nz, double pi = std::numbers::pi) {
  return FloorToByte(std::atan2(std::sqrt(nx * nx + ny * ny), nz) * 63.99 / (pi * 0.5), 63);
}

/// Which tilt byte a post stores.
enum class TiltSteps { Steps256, Steps64 };

/// Heading and tilt of SlopeNormal(a, b, verticalTerm). Inline, as the functions above,
/// so that each tool's constant pi and tilt steps fold into its own copy.
inline NormalBytes EncodeSlopeNormal(std::int32_t a, std::int32_t b, double verticalTerm, TiltSteps tilt,
                                     double pi = std::numbers::pi) {
  const UnitNormal n = SlopeNormal(a, b, verticalTerm);
  return {EncodeHeading(n.nx, n.ny, pi),
          tilt == TiltSteps::Steps256 ? EncodeTilt256(n.nz, pi) : EncodeTilt64(n.nx, n.ny, n.nz, pi)};
}

}  // namespace terrain
