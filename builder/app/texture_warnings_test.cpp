/*
 * Pins down the exact wording of the texture warnings. One table pairs each report with the lines
 * expected from it, and a single loop compares them and also requires Empty() to agree with there
 * being no lines. Several reports are copies of earlier ones with a few fields changed, so a
 * change to an earlier report reaches the later ones too.
 */
#include "builder/app/texture_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lodforge {
namespace {

using builder::PaletteFinding;
using builder::TextureReport;

TEST(TextureWarningLines, OneLinePerKindOfProblemSayingWhatTheBuildDid) {
  TextureReport unread;
  unread.unreadThumbnails = {12, 40, 41};
  TextureReport one;
  one.unreadThumbnails = {7};
  TextureReport many;
  // Seven ids are more than a line lists: the expected text counts 7 but names only the first
  // five, then "...".
  many.unreadThumbnails = {1, 2, 3, 4, 5, 6, 9};
  many.unknownTextures = {5000, 5001};
  TextureReport missing;
  missing.palette = PaletteFinding::Missing;
  missing.palettePath = "/t/texture/farTiles.pal";
  missing.farTileCount = 37;
  // Keeps the path and the 37 far tiles of `missing`; only the finding and the two sizes differ.
  TextureReport shortPalette = missing;
  shortPalette.palette = PaletteFinding::Short;
  shortPalette.paletteBytes = 100;
  shortPalette.patchedBytes = 1032;
  TextureReport everything = many;
  everything.palette = PaletteFinding::Short;
  everything.palettePath = "p.pal";
  // A palette of 1024 bytes ends exactly where the count is written, which still makes it 8 bytes
  // short of 1032. The far-tile count of 0 must be printed as well, not left out.
  everything.paletteBytes = 1024;
  everything.patchedBytes = 1032;
  everything.farTileCount = 0;
  // A patched palette is no problem: the finding and the path are set, yet no line may come out
  // and Empty() must still hold.
  TextureReport patched;
  patched.palette = PaletteFinding::Patched;
  patched.palettePath = "p.pal";

  const std::string thumbnails = "lodforge: warning: 3 thumbnails could not be read from texture.zip (ids 12, 40, 41); "
                                 "their squares of the far tiles are palette index 0";
  const std::string many7 = "lodforge: warning: 7 thumbnails could not be read from texture.zip (ids 1, 2, 3, 4, 5, "
                            "...); their squares of the far tiles are palette index 0";
  const std::string unknown2 = "lodforge: warning: 2 texture ids of level 2 have no texture to take a thumbnail from "
                               "(ids 5000, 5001); their squares of the far tiles are palette index 0";
  const struct {
    const char* what;
    TextureReport report;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing wrong", TextureReport{}, {}},
      {"the palette patched", patched, {}},
      {"three thumbnails", unread, {thumbnails}},
      {"one thumbnail",
       one,
       {"lodforge: warning: 1 thumbnail could not be read from texture.zip (id 7); its squares of the far tiles are "
        "palette index 0"}},
      {"more ids than are listed, and unknown ids", many, {many7, unknown2}},
      {"the palette missing",
       missing,
       {"lodforge: warning: /t/texture/farTiles.pal is missing; the far-tile palette was not patched (the build makes "
        "none), so the count of the 37 far tiles is recorded nowhere"}},
      {"the palette short",
       shortPalette,
       {"lodforge: warning: /t/texture/farTiles.pal was short (100 bytes); it was padded with zero bytes to 1032 and "
        "the far-tile count (37) written at byte 1024"}},
      {"every kind, thumbnails first",
       everything,
       {many7, unknown2,
        "lodforge: warning: p.pal was short (1024 bytes); it was padded with zero bytes to 1032 and the far-tile count "
        "(0) written at byte 1024"}},
  };
  for (const auto& c : cases) {
    // Names the case in a failure, since all of them fail on the same two lines.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextureWarningLines(c.report), c.lines);
    EXPECT_EQ(c.report.Empty(), c.lines.empty());
  }
}

}  // namespace
}  // namespace lodforge
