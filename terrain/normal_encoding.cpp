/*
 * Turns the elevation differences around a post into its two normal bytes. SlopeNormal brings the
 * differences and the vertical term to unit length; the encoders then quantise angles of that
 * vector through FloorToByte.
 */
#include "terrain/normal_encoding.h"

#include <algorithm>
#include <cmath>

namespace terrain {

static std::uint8_t FloorToByte(double value, double top) {
  if (!(value > 0)) return 0;  // negative products (and NaN) store as 0
  // Clamped before the cast, since converting a double beyond the byte range is undefined.
  return static_cast<std::uint8_t>(std::min(std::floor(value), top));
}

UnitNormal SlopeNormal(std::int32_t a, std::int32_t b, double verticalTerm) {
  const double da = a, db = b;
  const double length = 1.0 / std::sqrt(da * da + db * db + verticalTerm * verticalTerm);
  return {da * length, db * length, verticalTerm * length};
}

std::uint8_t EncodeHeading(double nx, double ny, double pi) {
  double phi;
  if (std::fabs(nx) >= 1e-6)
    phi = std::atan2(ny, nx);
  else
    phi = ny >= 0 ? pi * 0.5 : pi * 1.5;
  // atan2 is negative for ny below 0: (1, -1) gives -pi/4, which becomes 7 pi/4 and stores as 223.
  if (phi < 0) phi += pi + pi;
  return FloorToByte(phi * 255.99 / (pi + pi), 255);
}

std::uint8_t EncodeTilt256(double nz, double pi) {
  return FloorToByte(std::asin(nz) * 255.99 / (pi * 0.5), 255);
}

std::uint8_t EncodeTilt64(double nx, double ny, double nz, double pi) {
  return FloorToByte(std::atan2(std::sqrt(nx * nx + ny * ny), nz) * 63.99 / (pi * 0.5), 63);
}

NormalBytes EncodeSlopeNormal(std::int32_t a, std::int32_t b, double verticalTerm, TiltSteps tilt, double pi) {
  const UnitNormal n = SlopeNormal(a, b, verticalTerm);
  return {EncodeHeading(n.nx, n.ny, pi),
          tilt == TiltSteps::Steps256 ? EncodeTilt256(n.nz, pi) : EncodeTilt64(n.nx, n.ny, n.nz, pi)};
}

}  // namespace terrain
