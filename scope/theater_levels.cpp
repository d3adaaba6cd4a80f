/*
 * Opens every level of a theater as far as its files allow and records the state of each one. A
 * fault in one level does not stop the others; it leaves that level without a reader. The caller
 * tells the cases apart by the exists flags, empty, geometry and problem.
 */
#include "scope/theater_levels.h"

#include <filesystem>

#include "platform/fs_path.h"
#include "terrain/level_paths.h"

namespace scope {

TheaterFiles OpenTheater(const std::string& dir) {
  TheaterFiles files;
  files.dir = dir;
  files.mapPath = terrain::MapPath(dir);
  files.map = terrain::ReadTheaterMap(files.mapPath);
  for (int n = 0; n < kLevels; ++n) {
    TheaterLevel& level = files.levels[static_cast<std::size_t>(n)];
    level.level = n;
    level.levelPath = terrain::LevelPath(dir, n);
    level.offsetPath = terrain::OffsetPath(dir, n);
    std::error_code ignored;
    level.levelExists = std::filesystem::exists(platform::FsPath(level.levelPath), ignored);
    level.offsetExists = std::filesystem::exists(platform::FsPath(level.offsetPath), ignored);
    // Without the header the layout is unknown, so even a complete pair stays unopened; the exists
    // flags are set either way.
    if (!files.map.header || !level.levelExists || !level.offsetExists) continue;
    const terrain::PostLayout layout = terrain::LayoutOfFlags(files.map.header->flags);
    level.geometry = terrain::CheckLevelGeometry(level.levelPath, layout);
    if (!level.geometry.Ok()) {
      level.problem = terrain::DescribeGeometryError(level.geometry, level.levelPath, layout, files.mapPath);
      continue;
    }
    if (level.geometry.blocksPerSide == 0) {
      level.empty = true;
      continue;
    }
    auto reader = std::make_unique<terrain::LevelReader>();
    if (!reader->Open(level.levelPath, platform::MapMode::ReadOnly)) {
      level.problem = level.levelPath + ": cannot be mapped";
      continue;
    }
    reader->SetLayout(layout);
    // Stored last, so a level with a reader has passed every check above and has at least one
    // block.
    level.reader = std::move(reader);
  }
  return files;
}

}  // namespace scope
