#include "tools/resource_art/icon_file.h"

namespace resource_art {

namespace {

constexpr std::uint32_t kBitmapHeaderSize = 40;

// Bitmap header, BGRA rows bottom-up, then the mask (set where the pixel is transparent),
// its rows padded to 32 bits. The header's height counts both halves.
Bytes IconImage(const Canvas& image) {
  const int side = image.Width();
  const std::uint32_t maskRow = static_cast<std::uint32_t>((side + 31) / 32 * 4);
  Bytes out;
  Put32(out, kBitmapHeaderSize);
  Put32(out, static_cast<std::uint32_t>(side));
  Put32(out, static_cast<std::uint32_t>(side * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // uncompressed
  Put32(out, static_cast<std::uint32_t>(side * side * 4) + maskRow * static_cast<std::uint32_t>(side));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) {
      const Rgba p = image.At(x, y);
      out.insert(out.end(), {p.b, p.g, p.r, p.a});
    }
  }
  for (int y = side - 1; y >= 0; --y) {
    Bytes row(maskRow, 0);
    for (int x = 0; x < side; ++x)
      if (image.At(x, y).a == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

Bytes EncodeIcon(const std::vector<Canvas>& images) {
  Bytes out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::vector<Bytes> encoded;
  for (const Canvas& image : images) encoded.push_back(IconImage(image));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = images[i].Width();
    out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
    out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(encoded[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(encoded[i].size());
  }
  for (const Bytes& image : encoded) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace resource_art
