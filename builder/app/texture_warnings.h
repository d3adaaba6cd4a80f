#pragma once
// The lines a console (or the window's stderr) ends a successful build with: one warning
// per kind of texture problem the build recorded, each saying what the build did about it.

#include <string>
#include <vector>

#include "builder/texture_report.h"

namespace lodforge {

/// The warning lines of `report`, thumbnails first, then the palette; none when it is empty.
std::vector<std::string> TextureWarningLines(const builder::TextureReport& report);

}  // namespace lodforge
