// A build without GDAL reads no raster: a GeoTIFF, or anything else that is neither a DED
// nor a BMP, gets the box of a file GDAL cannot read and leaves the grid empty.
#include "elevtool/dem_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"

namespace elevtool {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(DemImportWithoutGdal, EveryRasterGetsTheNotDedBox) {
  TempDir dir;
  const TheaterExtent extent = ComputeTheaterExtent(30.0f, 33.84375f, 123.0f);
  // The head of a little-endian TIFF, and a file that does not exist.
  const std::string tiff = dir / "dem.tif";
  WriteBytes(tiff, {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});
  for (const std::string& path : {tiff, dir / "none.tif"}) {
    SCOPED_TRACE(path);
    platform::RecordingMessages messages;
    platform::RecordingProgress progress;
    CoverageSet coverage;
    ElevationGrid grid;
    EXPECT_EQ(ImportDem(path, extent, 64, Resampling::Near, {messages, progress}, coverage, grid),
              ImportResult::Refused);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, texts::kNotDed.caption);
    EXPECT_EQ(messages.shown[0].text, platform::FormatText(texts::kNotDed.text, {path}));
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_TRUE(grid.Empty());
    EXPECT_TRUE(progress.events.empty());  // no warp stage: there is no warp
  }
}

}  // namespace
}  // namespace elevtool
