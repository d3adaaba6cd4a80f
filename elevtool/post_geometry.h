#pragma once
// Where a level's posts stand on the globe, for rasters in WGS 84 longitude/latitude: a
// level of P posts a side spaces them dLon = longitude extent / P and dLat = latitude
// extent / P apart; post (x, y), y = 0 the southern row, stands for the point
// (west + x dLon, south + y dLat) and for the cell of dLon x dLat centred on it. A raster of
// P x P such cells, its rows north first, has the geotransform of PostGeoTransform.

#include <array>
#include <cstdint>

#include "elevtool/theater_extent.h"

namespace elevtool {

struct PostGeometry {
  double west = 0;   ///< longitude of post column 0
  double south = 0;  ///< latitude of post row 0
  double dLon = 0;   ///< degrees between two columns
  double dLat = 0;   ///< degrees between two rows
  std::int32_t posts = 0;  ///< posts a side
};

/// The posts of a level `posts` a side over `extent`.
inline PostGeometry PostGeometryOf(const TheaterExtent& extent, std::int32_t posts) {
  PostGeometry g;
  g.west = extent.originLongitude;
  g.south = extent.originLatitude;
  g.posts = posts;
  if (posts > 0) {
    g.dLon = static_cast<double>(extent.longitudeExtent) / posts;
    g.dLat = static_cast<double>(extent.latitudeExtent) / posts;
  }
  return g;
}

/// The cells' outer bounds: west, south, east, north (the -te of a warp onto the posts).
inline std::array<double, 4> PostCellBounds(const PostGeometry& g) {
  return {g.west - g.dLon / 2, g.south - g.dLat / 2, g.west + g.posts * g.dLon - g.dLon / 2,
          g.south + g.posts * g.dLat - g.dLat / 2};
}

/// The six-number geotransform of the P x P raster of the cells, rows north first: the
/// top-left corner, the column step and the (negative) row step.
inline std::array<double, 6> PostGeoTransform(const PostGeometry& g) {
  const std::array<double, 4> b = PostCellBounds(g);
  return {b[0], g.dLon, 0.0, b[3], 0.0, -g.dLat};
}

}  // namespace elevtool
