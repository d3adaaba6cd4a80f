#include "elevtool/app/app_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/line_width.h"

namespace meshmend {
namespace {

// meshmend --help of a build without the raster DEM import names neither GDAL nor
// --resampling and says in one line that the import is not part of the build; both
// variants keep every line within 79 columns.
TEST(Usage, EachBuildNamesWhatItReads) {
  for (const elevtool::RasterDems dems : {elevtool::RasterDems::Read, elevtool::RasterDems::LeftOut}) {
    const bool read = dems == elevtool::RasterDems::Read;
    SCOPED_TRACE(read ? "with raster DEMs" : "without");
    const std::string usage = Usage(dems);
    EXPECT_TRUE(usage.starts_with(kUsageIntro));
    for (const char* word : {"GDAL", "--resampling", "raster DEM;", "warped"})
      EXPECT_EQ(usage.find(word) != std::string::npos, read) << word;
    EXPECT_EQ(usage.find(elevtool::texts::kNoRasterDemsLine) != std::string::npos, !read);
    for (const char* kept : {"\n  elev     (--level N", "24-bit BMP", "\n  ~Elev=N ", "MAX in metres,"})
      EXPECT_NE(usage.find(kept), std::string::npos) << kept;
    EXPECT_EQ(testing_support::LinesWiderThan(usage, 79), std::vector<std::string>{});
  }
  EXPECT_EQ(Usage(), Usage(elevtool::kBuildRasterDems));
}

}  // namespace
}  // namespace meshmend
