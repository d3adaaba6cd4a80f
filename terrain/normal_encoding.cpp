#include "terrain/normal_encoding.h"

#include <algorithm>
#include <cmath>

namespace terrain {

static std::uint8_t FloorToByte(double value, double top) {
  if (!(value > 0)) return 0;  // negative products (and NaN) store as 0
  return static_cast<std::uint8_t>(std::min(std::floor(value), top));
}

std::uint8_t EncodeHeading(double nx, double ny, double pi) {
  double phi;
  if (std::fabs(nx) >= 1e-6)
    phi = std::atan2(ny, nx);
  else
    phi = ny >= 0 ? pi * 0.5 : pi * 1.5;
  if (phi < 0) phi += pi + pi;
  return FloorToByte(phi * 255.99 / (pi + pi), 255);
}

std::uint8_t EncodeTilt256(double nz, double pi) {
  return FloorToByte(std::asin(nz) * 255.99 / (pi * 0.5), 255);
}

std::uint8_t EncodeTilt64(double nx, double ny, double nz, double pi) {
  return FloorToByte(std::atan2(std::sqrt(nx * nx + ny * ny), nz) * 63.99 / (pi * 0.5), 63);
}

}  // namespace terrain
