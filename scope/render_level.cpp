/*
 * Turns one level of a theater on disk into whole rasters in memory, northern row first. Open has
 * to succeed before the other methods are used, because it fills the header and the reader they
 * draw on. Each raster method sizes a vector for Posts() x Posts() values and passes EachPost a
 * lambda that decodes one field of a stored post into its slot.
 */
#include "scope/render_level.h"

#include <cerrno>
#include <cstring>

#include "elevtool/theater_extent.h"
#include "platform/parallel.h"
#include "platform/text_util.h"
#include "scope/render_texts.h"
#include "terrain/level_geometry.h"
#include "terrain/level_paths.h"

namespace scope {

bool RenderLevel::Open(const std::string& theaterDir, int level, std::string& error) {
  const std::string mapPath = terrain::MapPath(theaterDir);
  const terrain::MapParse map = terrain::ReadTheaterMap(mapPath);
  if (!map.header) {
    const std::string why = map.error == terrain::MapError::CannotOpen ? std::strerror(map.systemError)
                                                                       : terrain::DescribeMapError(map);
    error = platform::FormatText(render_texts::kCannotRead, {mapPath, why});
    return false;
  }
  // Set before the level itself is checked, so after a false return the header may already be the
  // new theater's though its level was refused.
  header_ = *map.header;
  const terrain::PostLayout layout = terrain::LayoutOfFlags(header_.flags);
  const std::string levelPath = terrain::LevelPath(theaterDir, level);
  const terrain::LevelGeometry geometry = terrain::CheckLevelGeometry(levelPath, layout);
  if (!geometry.Ok()) {
    error = terrain::DescribeGeometryError(geometry, levelPath, layout, mapPath);
    return false;
  }
  // Zero blocks pass the geometry check, yet PostSpacingFeet divides by Posts(), so an empty level
  // has to stop here.
  if (geometry.blocksPerSide == 0) {
    error = platform::FormatText(render_texts::kEmptyLevel, {levelPath});
    return false;
  }
  reader_.SetLayout(layout);
  if (!reader_.Open(levelPath, platform::MapMode::ReadOnly)) {
    error = platform::FormatText(render_texts::kCannotRead, {levelPath, std::strerror(errno)});
    return false;
  }
  return true;
}

elevtool::PostGeometry RenderLevel::Geometry() const {
  const elevtool::TheaterExtent extent =
      elevtool::ComputeTheaterExtent(header_.feet, header_.originLatitude, header_.originLongitude);
  return elevtool::PostGeometryOf(extent, Posts());
}

double RenderLevel::PostSpacingFeet() const {
  return static_cast<double>(header_.feet) * elevtool::kFeetScale / Posts();
}

// visit runs on several threads at once, so it may write only what belongs to its own index. The
// rasters need no lock because each block row lands in raster rows of its own.
template <typename Visit>
void RenderLevel::EachPost(const Visit& visit) const {
  const int blocks = reader_.BlocksPerSide();
  const int posts = Posts();
  const terrain::PostFields& fields = terrain::FieldsOf(reader_.Layout());
  platform::ParallelFor(static_cast<std::size_t>(blocks), [&](std::size_t begin, std::size_t end) {
    for (int by = static_cast<int>(begin); by < static_cast<int>(end); ++by)
      for (int bx = 0; bx < blocks; ++bx) {
        // Open checked that every entry names a whole block inside the file.
        const std::uint8_t* block = reader_.Block(by * blocks + bx);
        for (int r = 0; r < terrain::kBlockSide; ++r) {
          // With 2 blocks a side posts is 32: by 0, r 0 gives row 31, and by 1, r 15 gives row 0.
          const int row = posts - 1 - (by * terrain::kBlockSide + r);
          // In that level block column 1 of row 31 starts at 31 * 32 + 16 = 1008.
          const std::size_t first = static_cast<std::size_t>(row) * posts + static_cast<std::size_t>(bx) * terrain::kBlockSide;
          for (int c = 0; c < terrain::kBlockSide; ++c)
            visit(first + c, block + static_cast<std::size_t>(terrain::PostIndex(c, r)) * fields.bytes, fields);
        }
      }
  });
}

std::vector<std::int16_t> RenderLevel::Elevations() const {
  std::vector<std::int16_t> out(static_cast<std::size_t>(Posts()) * Posts());
  EachPost([&](std::size_t i, const std::uint8_t* p, const terrain::PostFields& f) {
    // The cast takes the 16 bits as signed: 0xFE0C comes out as -500.
    out[i] = static_cast<std::int16_t>(terrain::ReadElevationBits(p, f));
  });
  return out;
}

std::vector<std::uint32_t> RenderLevel::TextureIds() const {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(Posts()) * Posts());
  EachPost([&](std::size_t i, const std::uint8_t* p, const terrain::PostFields& f) {
    out[i] = terrain::ReadTextureId(p, f);
  });
  return out;
}

std::vector<std::uint16_t> RenderLevel::Normals() const {
  std::vector<std::uint16_t> out(static_cast<std::size_t>(Posts()) * Posts());
  EachPost([&](std::size_t i, const std::uint8_t* p, const terrain::PostFields& f) {
    // Heading 3 and tilt 2 pack to 2 * 256 + 3 = 515.
    out[i] = static_cast<std::uint16_t>(p[f.normalHeading] | p[f.normalTilt] << 8);
  });
  return out;
}

}  // namespace scope
