#pragma once
// The checks a build starts with, before any output is opened: level 2 and its header are
// there and whole, the header's flags choose the post layout and level 2 fits it, and the
// texture archive and texture description load.

#include <cstdint>
#include <string>

#include "builder/build_services.h"
#include "builder/texture_set.h"
#include "terrain/terrain_post.h"
#include "terrain/theater_map_header.h"

namespace lodforge {

/// The texture inputs a build loads once and keeps until the dialog goes.
struct TextureInputs {
  builder::TextureSet set;
  builder::TextureCatalogue catalogue;
  builder::TextureArchive archive;
};

/// The `flags` word as the builder takes it from a header: a tail of at least 4 bytes
/// holds it; a shorter tail, or none, means 0, the 7-byte layout.
std::uint32_t BuilderMapFlags(const terrain::TheaterMapHeader& header);

/// Checks, in this order, terrain/theater.l2, terrain/theater.map (read whole up to its
/// level table, `feet` a finite positive number; sets `layout`: the 7-byte one unless
/// bit 0 of its flags is set), terrain/theater.o2, the level-2 pair against that layout (offset table
/// of N x N entries, whole blocks, every entry a block inside the file),
/// texture/texture.zip (opened into `textures.archive`) and texture/texture.bin (read into
/// `textures.set`, then the catalogue is rebuilt). The first that is missing or refused
/// ends the checks with FailAndQuit naming its file (and, for a refusal, what is wrong);
/// returns 1 when all passed. Nothing is written either way.
int CheckFiles(const std::string& theaterDir, builder::BuildServices& services,
               TextureInputs& textures, terrain::PostLayout& layout);

}  // namespace lodforge
