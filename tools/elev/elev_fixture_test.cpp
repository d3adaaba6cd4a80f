/*
 * Checks generated files against the documented layout and the exit codes of the make-ded and
 * make-bmp programs. The layout test reads numbers back with the terrain library's byte-order
 * readers, not with the fixture's own writers, so a mistake in byte order cannot cancel itself
 * out. The program test runs the cases in order, then inspects the two files that the successful
 * cases left in the temporary directory.
 */
#include "tools/elev/elev_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"

namespace elev_fixtures {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

TEST(DedFixture, LayoutOfTheFile) {
  DedOptions o;
  o.latitudeCells = 2;
  o.longitudeCells = 3;
  // Rows and columns differ so that exchanging them would show in the record and in the profile
  // length.
  o.rows = 5;
  o.columns = 4;
  o.missingCells = {{1, 2}};
  o.fileOrderReversed = true;
  std::vector<std::uint8_t> b = MakeDedBytes(o);
  const std::size_t cells = 5;
  // 160 + 200 + 200 = 560 bytes.
  ASSERT_EQ(b.size(), 160 + 40 * cells + cells * 5 * 4 * 2);
  EXPECT_EQ(terrain::ReadU32BE(b.data()), 144u);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "SSYS");
  EXPECT_EQ(terrain::ReadU32BE(b.data() + 144), cells);
  // Reversed: the first record is the north-east cell present, (1, 1); its first value is
  // the sample of column 0, row 0.
  auto f32 = [&](std::size_t at) { return std::bit_cast<float>(terrain::ReadU32BE(b.data() + at)); };
  // South is 34 + 1; the next three checks read west (123 + 1), rows and columns from the same
  // record.
  EXPECT_EQ(f32(160), 35.0f);
  EXPECT_EQ(f32(160 + 8), 124.0f);
  EXPECT_EQ(f32(160 + 24), 5.0f);
  EXPECT_EQ(f32(160 + 28), 4.0f);
  const std::size_t data = 160 + 40 * cells;
  EXPECT_EQ(static_cast<std::int16_t>(terrain::ReadU16BE(b.data() + data)), DedSample(o, 1, 1, 0, 0));
  // A profile has 5 rows of 2 bytes, so the second column begins 10 bytes on.
  EXPECT_EQ(static_cast<std::int16_t>(terrain::ReadU16BE(b.data() + data + 2 * 5)), DedSample(o, 1, 1, 1, 0));
}

int RunGenerator(const std::string& program, const std::vector<std::string>& args) {
  testing_support::ProgramStart start;
  start.program = program;
  start.args = args;
  return testing_support::StartProgram(start).exitCode;
}

TEST(ElevGenerators, ExitCodes) {
  TempDir dir;
  // Both programs must already be built under this directory when the test runs.
  const std::string ded = std::string(THEATER_BINARY_DIR) + "/tools/elev/make-ded";
  const std::string bmp = std::string(THEATER_BINARY_DIR) + "/tools/elev/make-bmp";
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
  };
  // Status 2 covers bad command lines: a missing path, size or option value, an unknown option, or
  // a value out of range. Status 1 is for an output file that cannot be created, here because its
  // directory does not exist.
  const std::vector<Case> cases = {
      {ded, {dir / "a.ded", "--rows", "3", "--columns", "3"}, 0},
      {ded, {}, 2},
      {ded, {dir / "b.ded", "--rows", "0"}, 2},
      {ded, {dir / "b.ded", "--lat-cells"}, 2},
      {ded, {dir / "b.ded", "--bogus", "1"}, 2},
      {ded, {dir / "no/such/dir.ded"}, 1},
      {bmp, {dir / "a.bmp", "--width", "3", "--height", "2", "--ramp"}, 0},
      {bmp, {dir / "b.bmp", "--width", "3"}, 2},
      {bmp, {dir / "b.bmp", "--width", "3", "--height", "2", "--bits", "16"}, 2},
      {bmp, {dir / "b.bmp", "--width", "3", "--height", "2", "--constant", "1,2,300"}, 2},
      {bmp, {dir / "no/such/dir.bmp", "--width", "3", "--height", "2"}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunGenerator(c.program, c.args), c.status) << c.program << " " << testing::PrintToString(c.args);
  // One cell of 3 x 3 posts: 160 + 40 + 18 = 218 bytes.
  EXPECT_EQ(ReadBytes(dir / "a.ded").size(), 160u + 40u + 3u * 3u * 2u);
  BmpOptions o;
  o.width = 3;
  o.height = 2;
  o.pattern = BmpPattern::Ramp;
  // Settings not given on the command line must equal the BmpOptions defaults for this to hold.
  EXPECT_EQ(ReadBytes(dir / "a.bmp"), MakeBmpBytes(o));
}

}  // namespace
}  // namespace elev_fixtures
