#pragma once
// Elevations from any raster DEM that GDAL reads (GeoTIFF, .hgt, DTED, ASCII grids, VRT
// mosaics, ...), in any projection: the DEM is warped onto the level's posts (see
// post_geometry.h) into a P x P grid of feet, rows south first, and the replacement takes
// it post by post. Posts the DEM does not cover, or where it holds nodata, are marked
// absent and keep their elevation. A build without GDAL (THEATER_WITH_GDAL off) has the
// pure helpers and an ImportDem that reads no raster.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/elevation_grid.h"
#include "elevtool/import_result.h"
#include "elevtool/post_geometry.h"
#include "elevtool/run_settings.h"
#include "elevtool/theater_extent.h"

namespace elevtool {

/// The name GDAL's warper knows `method` by ("near", "bilinear", "cubic", "average");
/// empty for Automatic.
std::string_view ResamplingName(Resampling method);

/// The method of a warp: `requested`, or for Automatic `average` when the DEM's pixels
/// (`pixelLon` x `pixelLat` degrees) are smaller than the post spacing, `bilinear` otherwise.
Resampling ChooseResampling(Resampling requested, double pixelLon, double pixelLat, const PostGeometry& posts);

/// True when the band unit type `unit` says feet ("ft", "foot", "US survey foot", in any case).
bool UnitIsFeet(std::string_view unit);

/// A warped value as a post's feet: trunc(metres x 3.28084), or trunc(feet), held within
/// int16.
std::int16_t DemValueToFeet(double value, bool inFeet);

#ifdef THEATER_WITH_GDAL
/// How WarpDem ended.
enum class DemWarpStatus {
  Warped,
  CannotOpen,  ///< GDAL does not read the file as a raster
  Outside,     ///< the DEM covers none of the theater; `bounds` says where it lies
  Failed,      ///< GDAL's warper gave up; `error` says why
  Stopped,     ///< the progress was cancelled
  OutOfMemory, ///< the warped values could not be allocated
};

/// A DEM on a level's posts.
struct DemWarp {
  DemWarpStatus status = DemWarpStatus::CannotOpen;
  std::array<double, 4> bounds{};  ///< the DEM's west, south, east, north in longitude/latitude
  Resampling method = Resampling::Automatic;  ///< the method the warp used
  bool inFeet = false;  ///< the band's unit type says feet
  /// posts x posts values, rows south first, NaN where the DEM gives none.
  std::vector<double> values;
  std::string error;
};

/// Warps `mapFile` onto the `posts` x `posts` posts of `extent` as `gdalwarp -t_srs
/// EPSG:4326 -te <PostCellBounds> -ts P P -r METHOD -ot Float64` would, into memory.
/// Reports 0 .. posts x posts to `progress` (whose stage the caller has begun); a cancel of
/// it stops the warp.
DemWarp WarpDem(const std::string& mapFile, const TheaterExtent& extent, std::int32_t posts, Resampling resampling,
                platform::Progress& progress);

#endif

/// The whole import as a job runs it for a level of `levelPosts` posts a side: sets up the
/// stage "Warping DEM Matrix - Posts:", warps, and fills `grid` with feet (its `feet` and
/// `absent` set) and `coverage` with the theater. A file GDAL cannot read gets the box
/// "Not DED file"; a DEM wholly outside the theater is refused naming both extents. In a
/// build without GDAL every file is one GDAL cannot read.
ImportResult ImportDem(const std::string& mapFile, const TheaterExtent& extent, std::int32_t levelPosts,
                       Resampling resampling, const ImportServices& services, CoverageSet& coverage,
                       ElevationGrid& grid);

}  // namespace elevtool
