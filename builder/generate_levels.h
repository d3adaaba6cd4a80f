#pragma once
// Turns a theater's level 2 into levels 1 and 0 (refined), 3, 4 and 5 (coarsened, with
// their far tiles in texture/farTiles.raw), recomputes every generated level's normals and
// records the far-tile count in texture/farTiles.pal, whole or not at all.

#include <cstddef>
#include <string>

#include "builder/build_services.h"
#include "builder/texture_report.h"
#include "builder/texture_set.h"
#include "terrain/terrain_post.h"

namespace builder {

/// Limits of the working storage of a run. The files written do not depend on them.
struct BuildTuning {
  std::size_t bandBytes = 2u << 20;        ///< storage for one band of block rows being made
  std::size_t normalPatchBlocks = 65536;   ///< shared blocks whose final normals are held back
};

struct BuildSettings {
  std::string theaterDir;     ///< holds terrain/ and texture/
  terrain::PostLayout layout = terrain::PostLayout::Seven;  ///< the post layout of every level of the run
  bool level3Only = false;    ///< skip levels 1 and 0
  bool levels01Only = false;  ///< stop after levels 1 and 0
  BuildTuning tuning;
};

/// Runs every requested pass, writing each output under a temporary name beside it, and
/// renames them all into place (farTiles.pal last) once every pass has completed: returns
/// 1 then. On cancel or failure returns 0 with every file of the theater as it was and no
/// temporary left. A level 2 that cannot be read ends with FailAndQuit.
/// THEATER_THREADS=N limits the worker threads; the output is the same for every N.
/// `report`, when given, is emptied and then records the texture problems the far-tile
/// passes met and what they did about them (complete once 1 is returned).
int GenerateLevels(const BuildSettings& settings, TextureCatalogue& catalogue, TextureArchive& archive,
                   BuildServices& services, TextureReport* report = nullptr);

}  // namespace builder
