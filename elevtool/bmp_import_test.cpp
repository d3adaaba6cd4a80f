#include "elevtool/bmp_import.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "elevtool/testing/cancel_after_progress.h"
#include "platform/last_error_report.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "tools/elev/elev_fixture.h"

namespace elevtool {
namespace {

using elev_fixtures::BmpOptions;
using elev_fixtures::BmpPattern;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr GeoRect kTheater{35.25f, 38.1f, 124.5f, 128.0f};

struct Job {
  platform::RecordingMessages messages;
  platform::RecordingProgress progress;
  ImportServices Services() { return ImportServices{messages, progress}; }
};

struct Imported {
  ImportResult result;
  CoverageSet coverage;
  ElevationGrid grid;
};

Imported Import(const TempDir& dir, const BmpOptions& options, std::int32_t levelPosts, Job& job,
                std::int32_t maxElevation = 3000) {
  std::string path = dir / "map.bmp";
  std::string error;
  EXPECT_TRUE(elev_fixtures::WriteBmp(options, path, &error)) << error;
  Imported out;
  out.result = ImportBmp(path, maxElevation, kTheater, 2, levelPosts, dir / "TestMap.dat", job.Services(),
                         out.coverage, out.grid);
  return out;
}

BmpOptions Square(int side, std::array<std::uint8_t, 3> colour = {255, 255, 255}) {
  BmpOptions o;
  o.width = o.height = side;
  o.constant = colour;
  return o;
}

// Number of posts of `grid` that do not hold `value`.
int Differing(const ElevationGrid& grid, std::int16_t value) {
  int n = 0;
  for (std::int16_t v : grid.values) n += v != value;
  return n;
}

TEST(BmpImport, WhiteImageGives2988EverywhereAtFactorsOneAndTwo) {
  TempDir dir;
  for (std::int32_t posts : {1024, 512}) {
    SCOPED_TRACE(posts);
    Job job;
    Imported got = Import(dir, Square(1024), posts, job);
    ASSERT_EQ(got.result, ImportResult::Built);
    EXPECT_TRUE(job.messages.shown.empty());
    ASSERT_EQ(got.grid.rows, posts);
    ASSERT_EQ(got.grid.columns, posts);
    EXPECT_EQ(Differing(got.grid, 2988), 0);  // trunc(765 x 3000 / 768)
  }
}

TEST(BmpImport, ACancelIsSeenAfterEachRowOfTheWalk) {
  // 32 rows, the cancel asked after each and once more when the walk is done.
  TempDir dir;
  std::string error;
  ASSERT_TRUE(elev_fixtures::WriteBmp(Square(64), dir / "map.bmp", &error)) << error;
  const struct {
    long long queries;
    ImportResult result;
  } cases[] = {{0, ImportResult::Stopped}, {16, ImportResult::Stopped}, {33, ImportResult::Built}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queries);
    platform::RecordingMessages messages;
    testing_progress::CancelAfterProgress progress(c.queries);
    CoverageSet coverage;
    ElevationGrid grid;
    EXPECT_EQ(ImportBmp(dir / "map.bmp", 3000, kTheater, 2, 32, dir / "TestMap.dat", {messages, progress}, coverage, grid),
              c.result);
    EXPECT_EQ(grid.Empty(), c.result == ImportResult::Stopped);
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST(BmpImport, BlackImageGivesZero) {
  TempDir dir;
  Job job;
  Imported got = Import(dir, Square(64, {0, 0, 0}), 32, job);
  ASSERT_EQ(got.result, ImportResult::Built);
  EXPECT_EQ(Differing(got.grid, 0), 0);
}

TEST(BmpImport, ElevationsBeyondInt16Saturate) {
  TempDir dir;
  Job job;
  Imported got = Import(dir, Square(16), 16, job, 100000);
  ASSERT_EQ(got.result, ImportResult::Built);
  EXPECT_EQ(Differing(got.grid, 32767), 0);
}

float Scale() { return 3000.0f * 0.0013020834f; }
int Sum(const BmpOptions& o, int x, int y) {
  auto p = elev_fixtures::BmpPixel(o, x, y);
  return p[0] + p[1] + p[2];
}

TEST(BmpImport, FactorOneTakesEachPixelWithoutShiftingPaddedRows) {
  TempDir dir;
  for (int side : {6, 1022}) {  // rows of 18 and 3066 bytes: padded by 2
    SCOPED_TRACE(side);
    BmpOptions o = Square(side);
    o.pattern = BmpPattern::Ramp;
    Job job;
    Imported got = Import(dir, o, side, job);
    ASSERT_EQ(got.result, ImportResult::Built);
    int wrong = 0;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j)
        wrong += got.grid.At(i, j) != static_cast<std::int16_t>(static_cast<float>(Sum(o, j, i)) * Scale());
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BmpImport, FactorTwoAveragesTheWindowInsideTheBorder) {
  // 8 x 8 pixels on a level of 4 posts: r = 2, 3 x 3 windows.
  TempDir dir;
  BmpOptions o = Square(8);
  o.pattern = BmpPattern::Ramp;
  Job job;
  Imported got = Import(dir, o, 4, job);
  ASSERT_EQ(got.result, ImportResult::Built);
  auto trunc = [](float v) { return static_cast<std::int16_t>(v); };
  // (0, 0): only dx = dy = 1 counts: the pixel one row and one column further on.
  EXPECT_EQ(got.grid.At(0, 0), trunc(static_cast<float>(Sum(o, 1, 1)) * Scale()));
  // (1, 1) samples pixel (2, 2); dx, dy in {0, 1}.
  float average = static_cast<float>(Sum(o, 2, 2) + Sum(o, 3, 2) + Sum(o, 2, 3) + Sum(o, 3, 3)) / 4.0f;
  EXPECT_EQ(got.grid.At(1, 1), trunc(average * Scale()));
  // (3, 3) samples pixel (6, 6); only dx = dy = -1 counts, and its negative offset reads
  // the sample pixel itself.
  EXPECT_EQ(got.grid.At(3, 3), trunc(static_cast<float>(Sum(o, 6, 6)) * Scale()));
  // (0, 3): dx = -1 and dy = 1 count: offset W - 1 from pixel (6, 0), pixel (5, 1).
  EXPECT_EQ(got.grid.At(0, 3), trunc(static_cast<float>(Sum(o, 5, 1)) * Scale()));
}

TEST(BmpImport, CoverageStageAndPreview) {
  TempDir dir;
  BmpOptions o = Square(2048);
  o.height = 2050;  // 2050 / 1024 = 2, width 2 x 1024
  Job job;
  Imported got = Import(dir, o, 1024, job);
  ASSERT_EQ(got.result, ImportResult::Built);

  ASSERT_EQ(got.coverage.records.size(), 1u);
  const CoverageRecord& record = got.coverage.records[0];
  EXPECT_EQ(record.south, kTheater.south);
  EXPECT_EQ(record.north, kTheater.north);
  EXPECT_EQ(record.west, kTheater.west);
  EXPECT_EQ(record.east, kTheater.east);
  EXPECT_EQ(record.rows, 1024.0f);  // the grid's, after the walk
  EXPECT_EQ(record.columns, 1024.0f);
  EXPECT_EQ(got.coverage.extent.north, kTheater.north);
  EXPECT_EQ(got.coverage.cellGrid.At(0, 0), 0);

  ASSERT_GE(job.progress.events.size(), 4u);
  EXPECT_EQ(job.progress.events[0], "begin Building BMP Matrix - Tiles: 4202500");
  EXPECT_EQ(job.progress.events[1], "text counter 0");
  EXPECT_EQ(job.progress.events[2], "text counter 0");
  EXPECT_EQ(job.progress.events[4], "text counter 1024");
  EXPECT_EQ(job.progress.events.back(), "pos " + std::to_string(1023 * 1024));

  std::vector<std::uint8_t> preview = ReadBytes(dir / "TestMap.dat");
  ASSERT_EQ(preview.size(), 205u * 205u * 2u);  // rows and columns 0, 5, ..., 1020
  for (std::size_t i = 0; i < preview.size(); i += 2) ASSERT_EQ(terrain::ReadI16LE(&preview[i]), 2988) << i;
}

TEST(BmpImport, PreviewTakesEveryFifthRowAndColumn) {
  ElevationGrid grid = ElevationGrid::Zeroed(11, 7);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 7; ++c) grid.At(r, c) = static_cast<std::int16_t>(100 * r + c - 300);
  TempDir dir;
  ASSERT_TRUE(WritePreview(grid, dir / "p.dat"));
  std::vector<std::uint8_t> bytes = ReadBytes(dir / "p.dat");
  std::vector<std::int16_t> values;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) values.push_back(terrain::ReadI16LE(&bytes[i]));
  EXPECT_EQ(values, (std::vector<std::int16_t>{-300, -295, 200, 205, 700, 705}));
  EXPECT_FALSE(WritePreview(grid, dir / "missing-dir/p.dat"));
#ifndef _WIN32
  // A preview cut by a full device is not left to pass for a whole one (a link to
  // /dev/full: Linux's only).
  std::filesystem::create_symlink("/dev/full", dir / "full.dat");
  EXPECT_FALSE(WritePreview(grid, dir / "full.dat"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "full.dat")));
#endif
}

TEST(BmpImport, PreviewThatCannotBeWrittenDoesNotStopTheImport) {
  TempDir dir;
  std::string path = dir / "map.bmp";
  ASSERT_TRUE(elev_fixtures::WriteBmp(Square(16), path, nullptr));
  Job job;
  CoverageSet coverage;
  ElevationGrid grid;
  EXPECT_EQ(ImportBmp(path, 3000, kTheater, 2, 16, dir / "no/such/dir/TestMap.dat", job.Services(), coverage, grid),
            ImportResult::Built);
  EXPECT_EQ(grid.rows, 16);
  EXPECT_TRUE(job.messages.shown.empty());
}

TEST(BmpImport, ImageWithoutFileHeaderIsAccepted) {
  BmpOptions o = Square(4);
  o.fileHeader = false;
  std::optional<BmpImage> image = DecodeBmp(elev_fixtures::MakeBmpBytes(o));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 4);
  EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(48, 255));
}

// Every refused image gets the one box; a 24-bit image also gets a line under it saying
// what keeps it from being read, its size beside the level's when that is the fault.
TEST(BmpImport, RefusedImages) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::int32_t levelPosts = 8;
    std::string line{};  // under the box's text; empty: none
  };
  auto bytesOf = [](std::function<void(BmpOptions&)> change) {
    BmpOptions o = Square(8);
    change(o);
    return elev_fixtures::MakeBmpBytes(o);
  };
  std::vector<std::uint8_t> valid = bytesOf([](BmpOptions&) {});
  std::vector<std::uint8_t> huge = valid;
  terrain::WriteI32LE(&huge[18], 0x7fffffff);  // W x H far beyond the data
  terrain::WriteI32LE(&huge[22], 0x7fffffff);
  std::vector<std::uint8_t> truncated(valid.begin(), valid.end() - 5);  // last row lacks a pixel
  std::vector<std::uint8_t> zeroWidth = valid;
  terrain::WriteI32LE(&zeroWidth[18], 0);
  auto sized = [&](int width, int height) {
    return bytesOf([&](BmpOptions& o) {
      o.width = width;
      o.height = height;
    });
  };

  const std::vector<Case> cases = {
      {"8-bit palette", bytesOf([](BmpOptions& o) { o.bitsPerPixel = 8; })},
      {"32-bit", bytesOf([](BmpOptions& o) { o.bitsPerPixel = 32; })},
      {"12-byte header", bytesOf([](BmpOptions& o) { o.infoHeaderSize = 12; })},
      {"palette on 24 bits", bytesOf([](BmpOptions& o) { o.colorsUsed = 4; })},
      {"empty", {}},
      {"top-down", bytesOf([](BmpOptions& o) { o.topDown = true; }), 8,
       "The image is stored top row first; only bitmaps stored bottom row first are read."},
      {"compressed", bytesOf([](BmpOptions& o) { o.compression = 1; }), 8,
       "The pixels are compressed; only uncompressed bitmaps are read."},
      {"huge", huge, 8, "The file ends before the last of the image's 2147483647 x 2147483647 pixels."},
      {"truncated", truncated, 8, "The file ends before the last of the image's 8 x 8 pixels."},
      {"zero width", zeroWidth, 8, "The header gives the image 0 x 8 pixels, so it has none."},
      // Width r x posts, height from r x posts to r x posts + posts - 1, for a whole r >= 1.
      {"smaller than the level", valid, 16,
       "The image is 8 x 8 pixels; level 2 needs a width that is a multiple of 16 and a height from that width to 15 "
       "rows more."},
      {"not a multiple of the level", valid, 5,
       "The image is 8 x 8 pixels; level 2 needs a width that is a multiple of 5 and a height from that width to 4 "
       "rows more."},
      {"a multiple across, too few rows", sized(16, 15), 8,
       "The image is 16 x 15 pixels; level 2 needs a width that is a multiple of 8 and a height from that width to 7 "
       "rows more."},
      {"a multiple down, too narrow", sized(12, 16), 8,
       "The image is 12 x 16 pixels; level 2 needs a width that is a multiple of 8 and a height from that width to 7 "
       "rows more."},
      {"the example size", sized(1000, 1000), 1024,
       "The image is 1000 x 1000 pixels; level 2 needs a width that is a multiple of 1024 and a height from that "
       "width to 1023 rows more."},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / (c.name + ".bmp");
    WriteBytes(path, c.bytes);
    Job job;
    CoverageSet coverage;
    ElevationGrid grid;
    EXPECT_EQ(ImportBmp(path, 3000, kTheater, 2, c.levelPosts, dir / "TestMap.dat", job.Services(), coverage, grid),
              ImportResult::Refused);
    EXPECT_TRUE(grid.Empty());
    ASSERT_EQ(job.messages.shown.size(), 1u);
    EXPECT_EQ(job.messages.shown[0].caption, "Only 24-bit BMP Supported");
    EXPECT_EQ(job.messages.shown[0].text, "Not a 24-bit BMP: " + path + "." + (c.line.empty() ? "" : "\n" + c.line));
    EXPECT_EQ(job.messages.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_TRUE(job.progress.events.empty());
  }
  // A file that cannot be opened gets the system's reason.
  Job job;
  CoverageSet coverage;
  ElevationGrid grid;
  EXPECT_EQ(ImportBmp(dir / "absent.bmp", 3000, kTheater, 8, 8, dir / "TestMap.dat", job.Services(), coverage, grid),
            ImportResult::Refused);
  ASSERT_EQ(job.messages.shown.size(), 1u);
  // In the system's own words (on Windows FormatMessage's, remembered for this thread).
  EXPECT_EQ(job.messages.shown[0].text,
            "Not a 24-bit BMP: " + (dir / "absent.bmp") + ".\n" + platform::SystemErrorText(ENOENT));
}

// Sizes on either side of the edge of what the walk can sample are told apart exactly:
// the width a whole multiple r of the level, the height from r times the level to just
// below r + 1 times it.
TEST(BmpImport, ResamplingFitsTheWholeMultiplesOfTheLevel) {
  struct Case {
    int width, height, levelPosts;
    bool fits;
  } cases[] = {
      {8, 8, 8, true},     {16, 16, 8, true},   {16, 23, 8, true},  {16, 24, 8, false}, {16, 15, 8, false},
      {7, 8, 8, false},    {9, 9, 8, false},    {24, 24, 8, true},  {8, 7, 8, false},   {1024, 1500, 1024, true},
      {1000, 1000, 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " for " + std::to_string(c.levelPosts));
    BmpImage image;
    image.width = c.width;
    image.height = c.height;
    EXPECT_EQ(ResamplingFits(image, c.levelPosts), c.fits);
  }
}

}  // namespace
}  // namespace elevtool
