// The warp itself, through GDAL: built only where GDAL is (THEATER_WITH_GDAL).
#include "elevtool/dem_import.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "elevtool/elevtool_texts.h"
#include "platform/text_util.h"

namespace elevtool {

namespace {

// Registration is process-wide, so the flag lets each warp call this before it opens a file while
// only the first call does the work.
void RegisterDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's C handles for datasets are plain void pointers, hence the unique_ptr to void. A null
// handle from a failed open never reaches the deleter.
struct DatasetClose {
  void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetClose>;

struct SrsRelease {
  void operator()(void* srs) const { OSRRelease(srs); }
};
struct TransformDestroy {
  void operator()(void* transform) const { OCTDestroyCoordinateTransformation(transform); }
};
struct WarpOptionsFree {
  void operator()(GDALWarpAppOptions* options) const { GDALWarpAppOptionsFree(options); }
};

/// GDAL's own messages stay off the console while the import runs on this thread; what
/// matters is said in a box.
class QuietErrors {
 public:
  // The handler stack belongs to the thread, so push and pop have to pair up on the same one. A
  // copy would pop a handler it never pushed, which is why copying is deleted.
  QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietErrors() { CPLPopErrorHandler(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

/// Exact enough that the warp's bounds are the very doubles of the post geometry.
std::string Exact(double value) {
  // Seventeen significant digits bring any double back unchanged. The longest finite result, with
  // sign, point and a three-digit exponent, takes 24 characters and fits.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

/// The DEM's bounds in longitude/latitude (west, south, east, north); a DEM without a
/// reference system is taken to be in longitude/latitude already.
std::optional<std::array<double, 4>> LonLatBounds(GDALDatasetH dataset) {
  std::array<double, 6> t{};
  // A raster without a geotransform has no place on the map; the empty result becomes the "not
  // placed" failure in WarpDem.
  if (GDALGetGeoTransform(dataset, t.data()) != CE_None) return std::nullopt;
  const double w = GDALGetRasterXSize(dataset), h = GDALGetRasterYSize(dataset);
  double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
  // All four corners pass through the affine transform, because with a rotated or sheared raster
  // any of them can hold an extreme, and in a north-up one y falls as the row number grows.
  for (const auto& [px, py] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
    const double x = t[0] + px * t[1] + py * t[2], y = t[3] + px * t[4] + py * t[5];
    xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
  }
  OGRSpatialReferenceH source = GDALGetSpatialRef(dataset);
  if (source == nullptr) return std::array<double, 4>{xMin, yMin, xMax, yMax};
  std::unique_ptr<void, SrsRelease> target(OSRNewSpatialReference(nullptr));
  if (OSRImportFromEPSG(target.get(), 4326) != OGRERR_NONE) return std::nullopt;
  // EPSG:4326 puts latitude first by its own definition. The traditional order makes x the
  // longitude, which the west, south, east, north order of `out` relies on.
  OSRSetAxisMappingStrategy(target.get(), OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<void, TransformDestroy> transform(OCTNewCoordinateTransformation(source, target.get()));
  if (!transform) return std::nullopt;
  std::array<double, 4> out{};
  // Straight edges in a projection can curve in longitude/latitude, so 21 further points on each
  // edge are transformed as well; the corners alone could give too small a box.
  if (!OCTTransformBounds(transform.get(), xMin, yMin, xMax, yMax, &out[0], &out[1], &out[2], &out[3], 21))
    return std::nullopt;
  return out;
}

// Travels through GDAL's void pointer to the callback. `stopped` records that the callback itself
// ended the warp, since a cancelled warp and a failed one both come back without a dataset.
struct WarpProgress {
  platform::Progress* progress;
  long long range;
  bool stopped = false;
};

// GDAL calls this during the warp, and a FALSE return makes it give up.
int CPL_STDCALL OnWarpProgress(double complete, const char*, void* data) {
  auto& p = *static_cast<WarpProgress*>(data);
  if (p.progress->CancelRequested()) {
    p.stopped = true;
    return FALSE;
  }
  // The fraction becomes a count of posts: at 64 posts a side the range is 4096, so 0.5 shows
  // 2048.
  const int shown = static_cast<int>(std::clamp(complete, 0.0, 1.0) * static_cast<double>(p.range));
  p.progress->SetText(platform::ProgressField::Counter, std::to_string(shown));
  p.progress->SetPosition(shown);
  return TRUE;
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// The order is south, north, west, east, unlike the bounds arrays, which run west, south, east,
// north; callers have to reorder the elements.
std::string ExtentText(double south, double north, double west, double east) {
  return platform::FormatText(texts::kDemExtentFormat, {Degrees(south), Degrees(north), Degrees(west), Degrees(east)});
}

}  // namespace

DemWarp WarpDem(const std::string& mapFile, const TheaterExtent& extent, std::int32_t posts, Resampling resampling,
                platform::Progress& progress) {
  RegisterDrivers();
  QuietErrors quiet;
  DemWarp out;
  Dataset source(GDALOpenEx(mapFile.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  // The status starts as CannotOpen, so this early return needs to set nothing.
  if (!source || GDALGetRasterCount(source.get()) < 1) return out;
  GDALRasterBandH band = GDALGetRasterBand(source.get(), 1);
  const char* unit = GDALGetRasterUnitType(band);
  out.inFeet = unit != nullptr && UnitIsFeet(unit);

  const PostGeometry geometry = PostGeometryOf(extent, posts);
  const std::optional<std::array<double, 4>> bounds = LonLatBounds(source.get());
  if (!bounds) {
    out.status = DemWarpStatus::Failed;
    out.error = std::string(texts::kDemNotPlaced);
    return out;
  }
  out.bounds = *bounds;
  // The comparisons are strict: a DEM that merely touches an edge of the theater shares no area
  // with it and counts as outside.
  const bool meets = (*bounds)[0] < extent.eastLongitude && (*bounds)[2] > extent.originLongitude &&
                     (*bounds)[1] < extent.northLatitude && (*bounds)[3] > extent.originLatitude;
  if (!meets) {
    out.status = DemWarpStatus::Outside;
    return out;
  }
  // Mean pixel size in degrees, from the longitude/latitude box. This lets a DEM in metres be
  // compared with the post spacing too.
  const double pixelLon = ((*bounds)[2] - (*bounds)[0]) / GDALGetRasterXSize(source.get());
  const double pixelLat = ((*bounds)[3] - (*bounds)[1]) / GDALGetRasterYSize(source.get());
  out.method = ChooseResampling(resampling, pixelLon, pixelLat, geometry);

  const std::array<double, 4> cells = PostCellBounds(geometry);
  const std::string side = std::to_string(posts);
  // NaN marks the posts the warp leaves without a value; every other value is the one of
  // the plain warp.
  std::vector<std::string> words = {"-of", "MEM", "-t_srs", "EPSG:4326", "-te", Exact(cells[0]), Exact(cells[1]),
                                    Exact(cells[2]), Exact(cells[3]), "-ts", side, side, "-r",
                                    std::string(ResamplingName(out.method)), "-ot", "Float64", "-dstnodata", "nan"};
  // GDAL wants a null-terminated array of mutable strings. The pointers lead into `words`, which
  // must not change or go away before the options are built.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::unique_ptr<GDALWarpAppOptions, WarpOptionsFree> options(GDALWarpAppOptionsNew(argv.data(), nullptr));
  if (!options) {
    out.status = DemWarpStatus::Failed;
    out.error = CPLGetLastErrorMsg();
    return out;
  }
  // GDAL keeps only the address of `watch`, so it has to live until GDALWarp returns.
  WarpProgress watch{&progress, static_cast<long long>(posts) * posts};
  GDALWarpAppOptionsSetProgress(options.get(), OnWarpProgress, &watch);
  GDALDatasetH sources[] = {source.get()};
  int usageError = FALSE;
  Dataset warped(GDALWarp("", nullptr, 1, sources, options.get(), &usageError));
  // Asked before the null check, or a cancelled warp would be reported as a failure. The second
  // query catches a cancel that arrived after the last callback, and then even a finished warp is
  // dropped.
  if (watch.stopped || progress.CancelRequested()) {
    out.status = DemWarpStatus::Stopped;
    return out;
  }
  if (!warped) {
    out.status = DemWarpStatus::Failed;
    // The quiet handler suppresses only the output; GDAL still records the message, which is
    // copied here before the warp's objects are torn down.
    out.error = CPLGetLastErrorMsg();
    return out;
  }
  // Row by row into place, south first: no second copy of a grid that may be large.
  const auto p = static_cast<std::size_t>(posts);
  try {
    out.values.resize(p * p);
  } catch (const std::bad_alloc&) {
    out.status = DemWarpStatus::OutOfMemory;
    return out;
  }
  GDALRasterBandH warpedBand = GDALGetRasterBand(warped.get(), 1);
  // Raster row 0 is the northernmost, while `values` starts in the south. With 64 posts, row 0
  // lands at offset 63 * 64 = 4032 and row 63 at offset 0.
  for (std::size_t r = 0; r < p; ++r) {
    if (GDALRasterIO(warpedBand, GF_Read, 0, static_cast<int>(r), posts, 1, &out.values[(p - 1 - r) * p], posts, 1,
                     GDT_Float64, 0, 0) != CE_None) {
      // Rows read so far are dropped so that a failed warp carries no partial grid.
      out.values.clear();
      out.status = DemWarpStatus::Failed;
      out.error = CPLGetLastErrorMsg();
      return out;
    }
  }
  out.status = DemWarpStatus::Warped;
  return out;
}

// `grid` and `coverage` are touched only after the warp has succeeded, so a file that is refused
// or stopped during the warp leaves both as the caller passed them.
ImportResult ImportDem(const std::string& mapFile, const TheaterExtent& extent, std::int32_t levelPosts,
                       Resampling resampling, const ImportServices& services, CoverageSet& coverage,
                       ElevationGrid& grid) {
  platform::Messages& messages = services.messages;
  const long long range = static_cast<long long>(levelPosts) * levelPosts;
  // The progress range is an int, and 46341 posts a side already square to 2147488281, beyond its
  // maximum.
  services.progress.Begin(texts::kDemStage, static_cast<int>(std::min<long long>(range, std::numeric_limits<int>::max())));
  services.progress.SetText(platform::ProgressField::Counter, "0");
  DemWarp warp = WarpDem(mapFile, extent, levelPosts, resampling, services.progress);
  switch (warp.status) {
    case DemWarpStatus::Warped: break;
    case DemWarpStatus::CannotOpen: texts::ShowBox(messages, texts::kNotDed, {mapFile}); return ImportResult::Refused;
    case DemWarpStatus::Outside: {
      const std::array<double, 4>& d = warp.bounds;
      texts::ShowBox(messages, texts::kDemOutside,
                     {mapFile, ExtentText(d[1], d[3], d[0], d[2]),
                      ExtentText(extent.originLatitude, extent.northLatitude, extent.originLongitude,
                                 extent.eastLongitude)});
      return ImportResult::Refused;
    }
    case DemWarpStatus::Failed:
      texts::ShowBox(messages, texts::kDemWarpFailed, {mapFile, warp.error});
      return ImportResult::Refused;
    case DemWarpStatus::Stopped: return ImportResult::Stopped;
    case DemWarpStatus::OutOfMemory: texts::ShowBox(messages, texts::kOutOfMemory, {mapFile}); return ImportResult::Refused;
  }
  try {
    grid = ElevationGrid::Zeroed(levelPosts, levelPosts);
    grid.absent.assign(warp.values.size(), 0);
  } catch (const std::bad_alloc&) {
    // The allocation of `absent` can throw after the values were built; releasing the grid keeps a
    // half-prepared one from the caller.
    grid.Release();
    texts::ShowBox(messages, texts::kOutOfMemory, {mapFile});
    return ImportResult::Refused;
  }
  grid.feet = true;
  // Both arrays run south first, so one index serves both. The NaN test must precede the
  // conversion to int16; an absent post keeps the zero it was created with.
  for (std::size_t i = 0; i < warp.values.size(); ++i) {
    if (std::isnan(warp.values[i]))
      grid.absent[i] = 1;
    else
      grid.values[i] = DemValueToFeet(warp.values[i], warp.inFeet);
  }
  const auto side = static_cast<float>(levelPosts);
  coverage = CoverageSet::Single(extent.Box(), side, side);
  return ImportResult::Built;
}

}  // namespace elevtool
