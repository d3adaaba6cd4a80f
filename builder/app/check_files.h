#pragma once
// The checks a build starts with: level 2 and its header are there, the header's flags
// choose the post layout, and the texture archive and texture description load.

#include <cstdint>
#include <string>

#include "builder/build_services.h"
#include "builder/texture_set.h"

namespace lodforge {

/// The texture inputs a build loads once and keeps until the dialog goes.
struct TextureInputs {
  builder::TextureSet set;
  builder::TextureCatalogue catalogue;
  builder::TextureArchive archive;
};

/// The `flags` word of the theater.map at `path`, read as the builder always has: short
/// reads are not errors, and a header that ends before its tail gives 0. False only when
/// the file cannot be opened.
bool ReadMapFlags(const std::string& path, std::uint32_t& flags);

/// Checks, in this order, terrain/theater.l2, terrain/theater.map (setting `layout7`: 1
/// unless bit 0 of its flags is set), terrain/theater.o2, texture/texture.zip (opened into
/// `textures.archive`) and texture/texture.bin (read into `textures.set`, then the
/// catalogue is rebuilt). The first missing one ends the checks with FailAndQuit naming
/// its path; returns 1 when all passed.
int CheckFiles(const std::string& theaterDir, builder::BuildServices& services,
               TextureInputs& textures, int& layout7);

}  // namespace lodforge
