/*
 * Checks a theater's input files before a build and loads what the later passes need. The order
 * matters: the map's flags give the post layout, and level 2 can be checked only against that
 * layout. The first problem ends the checks through FailAndQuit, whose value is returned; 1 means
 * that all is ready.
 */
#include "builder/app/check_files.h"


#include "builder/app/app_texts.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "terrain/level_geometry.h"
#include "terrain/level_paths.h"

namespace lodforge {

namespace {

bool OpenForReading(const std::string& path) {
  platform::File file;
  return file.OpenRead(path);
}

}  // namespace

// The flags count only when at least 4 tail bytes are there; a shorter tail is read as flags 0.
std::uint32_t BuilderMapFlags(const terrain::TheaterMapHeader& header) {
  return header.tailBytes >= 4 ? header.flags : 0;
}

int CheckFiles(const std::string& theaterDir, builder::BuildServices& services,
               TextureInputs& textures, terrain::PostLayout& layout) {
  // The three steps are the map, level 2 and the archive; texture.bin is read after the last one.
  services.BeginProgress(kCheckFilesTitle, 3);

  const std::string level2 = terrain::LevelPath(theaterDir, 2, terrain::DirJoin::AlwaysSlash);
  if (!OpenForReading(level2)) return services.FailAndQuit(platform::FormatText(kNoLevel2File, {level2}));

  const std::string map = terrain::MapPath(theaterDir, terrain::DirJoin::AlwaysSlash);
  const terrain::MapParse parse = terrain::ReadTheaterMap(map);
  if (parse.error == terrain::MapError::CannotOpen)
    return services.FailAndQuit(platform::FormatText(kNoMapFile, {map}));
  if (!parse.header)
    return services.FailAndQuit(platform::FormatText(kBadMapFile, {map}) + "\n" + terrain::DescribeMapError(parse));
  // Written to the caller's variable at once, so it is set even if a later check fails.
  layout = terrain::LayoutOfFlags(BuilderMapFlags(*parse.header));
  services.StepProgress();

  const std::string offsets2 = terrain::OffsetPath(theaterDir, 2, terrain::DirJoin::AlwaysSlash);
  if (!OpenForReading(offsets2)) return services.FailAndQuit(platform::FormatText(kNoLevel2File, {offsets2}));
  // Level 2 read in a layout it was not stored in would make every level garbage.
  const terrain::LevelGeometry geometry = terrain::CheckLevelGeometry(level2, layout);
  if (!geometry.Ok()) return services.FailAndQuit(terrain::DescribeGeometryError(geometry, level2, layout, map));
  services.StepProgress();

  const std::string zip = platform::JoinPathAlways(theaterDir, "texture/texture.zip");
  // The archive is opened in the caller's TextureInputs, not in a local one as with the level
  // files.
  if (!textures.archive.OpenArchive(zip)) return services.FailAndQuit(platform::FormatText(kNoTextureZip, {zip}));
  services.StepProgress();

  const std::string bin = platform::JoinPathAlways(theaterDir, "texture/texture.bin");
  if (!builder::ReadTextureSet(bin, textures.set)) {
    return services.FailAndQuit(platform::FormatText(kNoTextureBin, {bin}));
  }
  // Built from the set just read, so it must come after ReadTextureSet.
  textures.catalogue.RebuildCatalogue(textures.set);
  return 1;
}

}  // namespace lodforge
