#pragma once
// The resource files of the Windows programs, by name, as the generator writes them.

#include <optional>
#include <string_view>

#include "tools/resource_art/byte_writer.h"

namespace resource_art {

/// A resource file and where it is kept in the source tree.
struct ArtFile {
  std::string_view name;      ///< "lodforge-icon", ...
  std::string_view treePath;  ///< relative to the source tree's root
};

inline constexpr ArtFile kArtFiles[] = {
    {"lodforge-icon", "builder/app/resources/lodforge.ico"},
    {"busy-clip", "builder/app/resources/busy.avi"},
    {"meshmend-icon", "elevtool/app/resources/meshmend.ico"},
};

/// The bytes of the art called `name`; nothing for a name not in kArtFiles.
std::optional<Bytes> MakeArt(std::string_view name);

}  // namespace resource_art
