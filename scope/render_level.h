#pragma once
// One level of a theater opened for reading, as `render` and `export` see it: the header
// read and its layout applied, the level pair checked against that layout, and the level's
// posts laid out as rasters are, row 0 the northern row (the level's row P - 1).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "elevtool/post_geometry.h"
#include "terrain/level_reader.h"
#include "terrain/theater_map_header.h"

namespace scope {

/// A level of a theater, open read-only.
class RenderLevel {
 public:
  /// Opens level `level` of the theater in `theaterDir`. False with `error` naming the
  /// file and the fault when the header, the level pair or its layout cannot be used.
  bool Open(const std::string& theaterDir, int level, std::string& error);

  /// Posts along a side.
  int Posts() const { return reader_.PostsPerSide(); }
  /// The theater's header as read.
  const terrain::TheaterMapHeader& Header() const { return header_; }
  /// Where the posts stand, from the header's `feet` and origin.
  elevtool::PostGeometry Geometry() const;
  /// Feet between two neighbouring posts: the theater's width (`feet` x 4096) over Posts().
  double PostSpacingFeet() const;

  /// The elevations in feet, Posts() x Posts(), row 0 north.
  std::vector<std::int16_t> Elevations() const;
  /// The texture ids, laid out as Elevations().
  std::vector<std::uint32_t> TextureIds() const;
  /// normalHeading (low byte) and normalTilt (high byte) of every post, laid out as
  /// Elevations().
  std::vector<std::uint16_t> Normals() const;

 private:
  /// Calls visit(raster index, stored post) for every post, block rows in parallel.
  template <typename Visit>
  void EachPost(const Visit& visit) const;

  terrain::TheaterMapHeader header_;
  terrain::LevelReader reader_;
};

}  // namespace scope
