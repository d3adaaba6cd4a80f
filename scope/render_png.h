#pragma once
// A rendered image written as a PNG through GDAL's PNG driver.

#include <string>

#include "scope/render_image.h"

namespace scope {

/// Writes `image` to `target` (grey for one band, RGB for three) by way of a temporary
/// beside it. False with `error` naming `target` and the reason.
bool WritePng(const RenderImage& image, const std::string& target, std::string& error);

}  // namespace scope
