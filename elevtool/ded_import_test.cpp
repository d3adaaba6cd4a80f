/*
 * Checks the DED import from its first four bytes to the finished grid, with files that the
 * fixtures build from a DedOptions or that are then spoiled byte by byte. A typical test writes
 * such a file to a temporary directory, runs ImportDed through Import with a recording Job, and
 * compares the result, coverage, grid posts, messages and progress events with what the same
 * options predict. The offset reader, the parser, the two area comparisons and the magic check are
 * also called directly. Jobs and directories are local to a test, so no state passes from one test
 * to the next.
 */
#include "elevtool/ded_import.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"
#include "tools/elev/elev_fixture.h"

namespace elevtool {
namespace {

using elev_fixtures::DedOptions;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The job's side of an import, recorded.
struct Job {
  platform::RecordingMessages messages;
  platform::RecordingProgress progress;
  // The tests read messages and progress back from the Job after the import, so the services must
  // refer to these two members, and the Job must outlive the call.
  ImportServices Services() { return ImportServices{messages, progress}; }
};

// A theater well inside the 36..38 N, 126..128 E cells.
constexpr GeoRect kInside{36.2f, 37.5f, 126.3f, 127.6f};

struct Imported {
  ImportResult result;
  CoverageSet coverage;
  ElevationGrid grid;
};

// The import writes coverage and grid into the returned struct, so a test can look at them after a
// refusal or a stop as well. A test whose DED does not lie under kInside has to pass its own
// theater.
Imported Import(const std::string& path, Job& job, const GeoRect& theater = kInside) {
  Imported out;
  out.result = ImportDed(path, theater, job.Services(), out.coverage, out.grid);
  return out;
}

std::string WriteDed(const TempDir& dir, const DedOptions& options, const std::string& name = "area.ded") {
  std::string path = dir / name;
  std::string error;
  // EXPECT, not ASSERT: the fatal form needs a function returning void. A failed write is
  // therefore reported here, and the test goes on with a path that may hold no usable file.
  EXPECT_TRUE(elev_fixtures::WriteDed(options, path, &error)) << error;
  return path;
}

// Two by two cells covering 36..38 N, 126..128 E, so kInside lies wholly within them and causes no
// coverage warning.
DedOptions FourCells() {
  DedOptions o;
  o.south = 36;
  o.west = 126;
  o.latitudeCells = 2;
  o.longitudeCells = 2;
  o.fileOrderReversed = true;  // the import sorts them
  return o;
}

TEST(DedImport, SummaryOffsetIsReadLittleEndianThenBigEndian) {
  const std::uint8_t bigEndian160[4] = {0x00, 0x00, 0x00, 0xA0};  // little-endian: negative
  const std::uint8_t littleEndian160[4] = {0xA0, 0x00, 0x00, 0x00};
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(ReadSummaryOffset(bigEndian160), 160);
  EXPECT_EQ(ReadSummaryOffset(littleEndian160), 160);
  // Zero is not positive, so the big-endian reading is tried too, and it gives zero again.
  EXPECT_EQ(ReadSummaryOffset(zero), 0);

  for (bool little : {false, true}) {
    DedOptions o;
    o.littleEndianOffset = little;
    o.lowerCaseMagic = little;  // "ssys" is accepted too
    std::vector<std::uint8_t> bytes = elev_fixtures::MakeDedBytes(o);
    MemorySource source(bytes);
    DedParse parse = ParseDed(source);
    EXPECT_EQ(parse.error, DedError::None) << little;
    // The summary sits at 144 and the cell table at 160, 16 bytes later. Both byte orders must
    // lead to the same 144 (0x90): stored big-endian, its bytes read as little-endian give
    // 0x90000000, which is negative, and so the second reading is taken.
    EXPECT_EQ(parse.summaryOffset, 144);
    EXPECT_EQ(parse.cellCount, 1);
  }
}

TEST(DedImport, FourCellsMakeOneGridInTheirPlaces) {
  TempDir dir;
  DedOptions o = FourCells();
  Job job;
  Imported got = Import(WriteDed(dir, o), job);
  ASSERT_EQ(got.result, ImportResult::Built);
  EXPECT_TRUE(job.messages.shown.empty());

  // Sorted by south, then west, whatever the file order.
  const CoverageSet& set = got.coverage;
  // Fatal, because the lines below index the records.
  ASSERT_EQ(set.records.size(), 4u);
  std::vector<std::pair<float, float>> sorted;
  // Sorting is seen through set.order, whose entries are indexes into records; reading records
  // directly would not show the sorted sequence.
  for (std::int32_t i : set.order) sorted.emplace_back(set.records[i].south, set.records[i].west);
  EXPECT_EQ(sorted, (std::vector<std::pair<float, float>>{{36, 126}, {36, 127}, {37, 126}, {37, 127}}));
  EXPECT_EQ(set.extent.south, 36.0f);
  EXPECT_EQ(set.extent.north, 38.0f);
  EXPECT_EQ(set.extent.west, 126.0f);
  EXPECT_EQ(set.extent.east, 128.0f);
  EXPECT_EQ(set.records[set.cellGrid.At(1, 1)].south, 37.0f);
  EXPECT_EQ(set.records[set.cellGrid.At(1, 1)].west, 127.0f);
  // The slot just past the two cells reads as empty.
  EXPECT_EQ(set.cellGrid.At(2, 0), kEmptySlot);

  // Fatal, because the loops below read every post up to 2399 and would run off a smaller grid.
  ASSERT_EQ(got.grid.rows, 2400);
  ASSERT_EQ(got.grid.columns, 2400);
  // Every post: cell (i, j) fills rows i*1200.., columns j*1200.. from its profiles.
  int wrong = 0;
  // Mismatches among the 5,760,000 posts are counted, so a fault prints one line and not millions.
  // DedSample takes the cell northward, the cell eastward, the profile, then the value in it: row
  // 1300, column 50 is cell (1, 0), profile 50, value 100.
  for (int row = 0; row < 2400; ++row)
    for (int column = 0; column < 2400; ++column)
      if (got.grid.At(row, column) != elev_fixtures::DedSample(o, row / 1200, column / 1200, column % 1200, row % 1200))
        ++wrong;
  EXPECT_EQ(wrong, 0);

  // The whole list is compared, so an added, dropped or reordered progress call fails here too.
  EXPECT_EQ(job.progress.events,
            (std::vector<std::string>{"begin Building DED Matrix - Cells: 4", "text counter 0", "text counter 2", "pos 2"}));
}

TEST(DedImport, CellOf601ProfilesRepeatsEveryEvenColumn) {
  TempDir dir;
  DedOptions o;
  // The grid still gets 1200 columns, so each profile used fills two: profile 0 gives columns 0
  // and 1, profile 599 gives columns 1198 and 1199. Profile 600 is not needed.
  o.columns = 601;
  Job job;
  Imported got = Import(WriteDed(dir, o), job, GeoRect{34.1f, 34.9f, 123.1f, 123.9f});
  ASSERT_EQ(got.result, ImportResult::Built);
  ASSERT_EQ(got.grid.rows, 1200);
  ASSERT_EQ(got.grid.columns, 1200);
  int wrong = 0;
  for (int row = 0; row < 1200; ++row)
    for (int column = 0; column < 1200; ++column)
      if (got.grid.At(row, column) != elev_fixtures::DedSample(o, 0, 0, column / 2, row)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST(DedImport, SingleCellSpanningTwoDegreesKeepsItsOwnSide) {
  TempDir dir;
  DedOptions o;
  o.cellDegrees = 2.0f;
  // A lone record larger than one degree sets the cell side from its own size: the grid is 2401
  // posts a side, neither 1200 nor 2 x 1200.
  o.rows = o.columns = 2401;
  Job job;
  Imported got = Import(WriteDed(dir, o), job, GeoRect{34.5f, 35.5f, 123.5f, 124.5f});
  ASSERT_EQ(got.result, ImportResult::Built);
  EXPECT_EQ(got.grid.rows, 2401);
  EXPECT_EQ(got.grid.columns, 2401);
  // The probes run along the diagonal from the south-east to the north-west corner. Row and column
  // differ except at the centre, so swapped axes would show, and 0 and 2400 check that both edge
  // posts are kept.
  for (int probe : {0, 1, 1200, 2399, 2400}) {
    EXPECT_EQ(got.grid.At(probe, 2400 - probe), elev_fixtures::DedSample(o, 0, 0, 2400 - probe, probe)) << probe;
  }
}

TEST(DedImport, MissingCellStaysZero) {
  TempDir dir;
  DedOptions o = FourCells();
  // The pair is latitude cell, then longitude cell: the cell 36 N, 127 E is left out.
  o.missingCells = {{0, 1}};
  Job job;
  Imported got = Import(WriteDed(dir, o), job);
  ASSERT_EQ(got.result, ImportResult::Built);
  // Here longitude comes first, the reverse of missingCells: slot (1, 0) is the second cell
  // eastward in the southern row. Its posts are rows 0..1199, columns 1200..2399, as checked
  // below.
  EXPECT_EQ(got.coverage.cellGrid.At(1, 0), kEmptySlot);
  bool allZero = true;
  for (int row = 0; row < 1200; ++row)
    for (int column = 1200; column < 2400; ++column) allZero = allZero && got.grid.At(row, column) == 0;
  EXPECT_TRUE(allZero);
  // A cell beyond the gap still lands in its own place: post 1300 is value 1300 - 1200 = 100 of
  // the second cell on both axes.
  EXPECT_EQ(got.grid.At(1300, 1300), elev_fixtures::DedSample(o, 1, 1, 100, 100));
}

TEST(DedImport, CoverageToleratesOneDegreeOnTheNorthOnly) {
  const GeoRect ded{36.0f, 38.0f, 126.0f, 128.0f};
  struct Case {
    GeoRect theater;
    bool covered;
  };
  // The DED ends at 38 N, so the tolerance reaches 39 N; 38.99 and 39.5 lie on either side of
  // that. On the other three sides 0.1 of a degree beyond is already too much.
  const std::vector<Case> cases = {
      {{36.0f, 38.0f, 126.0f, 128.0f}, true},
      {{36.5f, 38.5f, 126.5f, 127.5f}, true},   // north 0.5 beyond
      {{36.5f, 38.99f, 126.5f, 127.5f}, true},
      {{36.5f, 39.5f, 126.5f, 127.5f}, false},  // north 1.5 beyond
      {{35.9f, 37.0f, 126.5f, 127.5f}, false},  // south
      {{36.5f, 37.0f, 125.9f, 127.5f}, false},  // west
      {{36.5f, 37.0f, 126.5f, 128.1f}, false},  // east
  };
  for (const Case& c : cases) EXPECT_EQ(DedCoversTheater(ded, c.theater), c.covered) << c.theater.north;

  // Sharing any area is meeting; a shared edge is not.
  const struct {
    GeoRect theater;
    bool meets;
  } meets[] = {
      {{37.5f, 39.0f, 127.5f, 129.0f}, true},   // over the north-east corner
      {{30.0f, 40.0f, 120.0f, 130.0f}, true},   // around it
      {{38.0f, 39.0f, 126.5f, 127.5f}, false},  // north of it, touching
      {{36.5f, 37.0f, 124.0f, 126.0f}, false},  // west of it, touching
      {{20.0f, 21.0f, 126.5f, 127.5f}, false},  // far south
  };
  for (const auto& c : meets) EXPECT_EQ(DedMeetsTheater(ded, c.theater), c.meets) << c.theater.south;

  TempDir dir;
  Job job;
  const std::string path = WriteDed(dir, FourCells());
  // North 39.5 is past the tolerated 39, yet the areas share 36.5..38 N, so the import warns and
  // still builds.
  Imported got = Import(path, job, GeoRect{36.5f, 39.5f, 126.5f, 127.5f});
  EXPECT_EQ(got.result, ImportResult::Built);  // a warning only
  ASSERT_EQ(job.messages.shown.size(), 1u);
  EXPECT_EQ(job.messages.shown[0].caption, "Overlay Map Mismatch");
  EXPECT_EQ(job.messages.shown[0].text, "DED map does not cover this theater's map.\n" + path);
  EXPECT_EQ(job.messages.shown[0].icon, platform::MessageIcon::Warning);
}

TEST(DedImport, StopAfterACellReleasesTheGrid) {
  TempDir dir;
  Job job;
  // Set before the import starts, but asked only after a cell is done: the grid exists by then and
  // has to be released. The user's own stop shows no message.
  job.progress.cancel = true;
  Imported got = Import(WriteDed(dir, FourCells()), job);
  EXPECT_EQ(got.result, ImportResult::Stopped);
  EXPECT_TRUE(got.grid.Empty());
  EXPECT_TRUE(job.messages.shown.empty());
}

// Byte surgery on a small valid file of one 4 x 3 record (P = 1200 does not apply: the
// refusals come first, or the layout rules are what is tested).
void PutF32BE(std::vector<std::uint8_t>& bytes, std::size_t at, float v) {
  // Overwrites four bytes in place and never grows the vector, so at + 3 must lie inside it.
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  // Shifting makes the result independent of the host's byte order: 1.0f is 0x3F800000 and is
  // stored as 3F 80 00 00.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(u >> (24 - 8 * i));
}
void PutU32BE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Only a file that opens and lacks the magic goes to another importer: a DED with any
// fault past its magic, and a file that cannot be opened, stay the DED import's to refuse.
TEST(DedImport, OnlyTheMagicTellsADedFromAnotherFile) {
  TempDir dir;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty name: no file at all
    bool other;
  } cases[] = {
      {"upper-case magic", {200, 0, 0, 0, 'S', 'S', 'Y', 'S'}, false},
      {"mixed-case magic, nothing after it", {1, 0, 0, 0, 's', 'S', 'y', 'S'}, false},
      {"another magic", {'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0}, true},
      {"seven bytes", {0, 0, 0, 0, 'S', 'S', 'Y'}, true},
      {"empty", {}, true},
      {"", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The nameless case gets a path that is never written, so the open itself fails and the answer
    // is false. The case named "empty" does write a file, of zero bytes, which opens but is too
    // short to be a DED, hence true.
    const std::string path = dir / (*c.name != '\0' ? std::string(c.name) : "none");
    if (*c.name != '\0') WriteBytes(path, c.bytes);
    EXPECT_EQ(OpensAsOtherThanDed(path), c.other);
  }
}

TEST(DedImport, RefusesFilesThatDoNotDescribeWhatTheyHold) {
  DedOptions one;
  const std::vector<std::uint8_t> valid = elev_fixtures::MakeDedBytes(one);
  DedOptions wide = FourCells();
  wide.latitudeCells = 1;
  wide.longitudeCells = 2;
  // Three values per profile would also be too few for the cell side, so the expected text shows
  // that the width is checked before the profile length.
  wide.rows = wide.columns = 3;
  std::vector<std::uint8_t> wideBytes = elev_fixtures::MakeDedBytes(wide);
  PutF32BE(wideBytes, 160 + 40 + 8, 150.0f);  // second cell 24 degrees east
  // The east edge is now 151, which makes the extent 24 or 25 degrees, depending on which of the
  // two cells comes second in the file; either is above the limit of 20.
  PutF32BE(wideBytes, 160 + 40 + 12, 151.0f);

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string caption;
    std::string text;  // %s is the file's path
  };
  // Every edit starts from a fresh copy of the valid file, so a case holds only the fault it
  // names.
  auto edit = [&](std::function<void(std::vector<std::uint8_t>&)> change) {
    std::vector<std::uint8_t> b = valid;
    change(b);
    return b;
  };
  // The edits rely on this layout, all big-endian: the cell count at 144, the first record at 160,
  // and in a record south at +0, north at +4, west at +8, east at +12, rows at +24 and columns at
  // +28, as floats.
  const std::vector<Case> cases = {
      {"short", {0, 0, 0, 0x90, 'S', 'S'}, "Not DED file", "%s is not a MG DED file."},
      {"magic", edit([](auto& b) { b[7] = 'X'; }), "Not DED file", "%s is not a MG DED file."},
      // Big-endian 8 reads little-endian as 134217728: the summary lies far outside.
      {"summary", edit([](auto& b) { PutU32BE(b, 0, 8); }), "Bad DED file", "%s: the summary lies outside the file."},
      {"no cells", edit([](auto& b) { PutU32BE(b, 144, 0); }), "Bad DED file",
       "%s: the cell table (0 cells) does not fit the file."},
      {"huge count", edit([](auto& b) { PutU32BE(b, 144, 0x7fffffff); }), "Bad DED file",
       "%s: the cell table (2147483647 cells) does not fit the file."},
      {"nan", edit([](auto& b) { PutU32BE(b, 160, 0x7fc00000); }), "Bad DED file",
       "%s: cell 0 has an impossible position or size."},
      {"no rows", edit([](auto& b) { PutF32BE(b, 160 + 24, 0.0f); }), "Bad DED file", "%s: cell 0 has no rows or no columns."},
      {"negative columns", edit([](auto& b) { PutF32BE(b, 160 + 28, -5.0f); }), "Bad DED file",
       "%s: cell 0 has no rows or no columns."},
      {"short profiles", edit([](auto& b) { PutF32BE(b, 160 + 24, 601.0f); }), "Bad DED file",
       "%s: the profiles of cell 0 are shorter than the grid's cell side."},
      // The last profile is only read to be discarded; one value of the one before it is missing.
      {"truncated", std::vector<std::uint8_t>(valid.begin(), valid.end() - 1201 * 2 - 2), "Bad DED file",
       "%s: the elevations of cell 0 do not fit the file."},
      {"huge profiles", edit([](auto& b) { PutF32BE(b, 160 + 24, 1.0e7f); }), "Bad DED file",
       "%s: the elevations of cell 0 do not fit the file."},
      {"wide", wideBytes, "Bad DED file", "%s spans more than 20 whole degrees."},
      {"less than a degree", edit([](auto& b) { PutF32BE(b, 160 + 4, 34.5f); }), "Bad DED file",
       "%s covers no whole cell."},
      // One record of 0.7 x 6 degrees: the single-record rule gives one square, but the
      // record starts no whole degree of latitude, so no slot names it.
      {"no cell in its square", edit([](auto& b) {
         PutF32BE(b, 160, 34.2f);
         PutF32BE(b, 160 + 4, 34.9f);
         PutF32BE(b, 160 + 12, 129.0f);
       }), "Bad DED file", "%s covers no whole cell."},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / (c.name + ".ded");
    WriteBytes(path, c.bytes);
    Job job;
    // The default theater does not touch the 34 N, 123 E cell of the files made from `valid`, so
    // the expected texts also show that a fault in the file is reported before the theater is
    // compared.
    Imported got = Import(path, job);
    EXPECT_EQ(got.result, ImportResult::Refused);
    EXPECT_TRUE(got.grid.Empty());
    ASSERT_EQ(job.messages.shown.size(), 1u);
    EXPECT_EQ(job.messages.shown[0].caption, c.caption);
    EXPECT_EQ(job.messages.shown[0].text, platform::FormatText(c.text, {path}));
    EXPECT_EQ(job.messages.shown[0].icon, platform::MessageIcon::Error);
    // No event at all: a refusal comes before the progress stage is set up.
    EXPECT_TRUE(job.progress.events.empty());
  }
}

TEST(DedImport, UnopenableFile) {
  TempDir dir;
  Job job;
  // Nothing was written to the directory, so the import fails at opening, with a caption of its
  // own that differs from those for a file with bad contents.
  Imported got = Import(dir / "absent.ded", job);
  EXPECT_EQ(got.result, ImportResult::Refused);
  ASSERT_EQ(job.messages.shown.size(), 1u);
  EXPECT_EQ(job.messages.shown[0].caption, "Error opening the map file");
  EXPECT_EQ(job.messages.shown[0].text, "Cannot open " + (dir / "absent.ded") + ".");
  EXPECT_EQ(job.messages.shown[0].icon, platform::MessageIcon::Error);
}

}  // namespace
}  // namespace elevtool
