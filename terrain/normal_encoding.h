#pragma once
// The two bytes a post stores for its unit surface normal (nx, ny, nz), nz vertical.
// The builder and the elevation tool each compute their normals with their own constants;
// these are the plain encodings with pi as a parameter so each can pass its own value.

#include <cstdint>
#include <numbers>

namespace terrain {

/// Heading byte: floor(phi * 255.99 / (2 pi)) with phi = atan2(ny, nx) in [0, 2 pi);
/// when |nx| < 1e-6, phi = pi/2 for ny >= 0 and 3 pi/2 otherwise.
std::uint8_t EncodeHeading(double nx, double ny, double pi = std::numbers::pi);

/// 256-step tilt byte: floor(asin(nz) * 255.99 / (pi/2)); level ground gives 255.
std::uint8_t EncodeTilt256(double nz, double pi = std::numbers::pi);

/// 64-step tilt byte: floor(atan2(sqrt(nx^2 + ny^2), nz) * 63.99 / (pi/2)); level ground 0.
std::uint8_t EncodeTilt64(double nx, double ny, double nz, double pi = std::numbers::pi);

}  // namespace terrain
