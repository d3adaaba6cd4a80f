#pragma once
// Whether the build reads raster DEMs: meshmend's import of GeoTIFFs and the like warps
// through GDAL, which a build without it (THEATER_WITH_GDAL off, as on Windows) leaves out.
// The subcommand grammar and the help texts follow it; each takes the variant as an
// argument, so the tests of both run in every build.

namespace elevtool {

/// The raster DEM import is part of the build, or left out of it.
enum class RasterDems { Read, LeftOut };

/// This build's.
#ifdef THEATER_WITH_GDAL
inline constexpr RasterDems kBuildRasterDems = RasterDems::Read;
#else
inline constexpr RasterDems kBuildRasterDems = RasterDems::LeftOut;
#endif

}  // namespace elevtool
