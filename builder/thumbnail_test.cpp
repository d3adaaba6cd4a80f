/*
 * Checks the PCX decoder on images built in memory, then id folding, member names and the whole
 * lookup through ThumbnailSource. The decoder tests fill the output with 0xAA beforehand where
 * they need to see which bytes were left alone, and compare the returned count with the bytes
 * expected. The last test joins a real zip, the default catalogue and the build services to show
 * that a texture is decoded and counted once.
 */
#include "builder/thumbnail.h"

#include <gtest/gtest.h>

#include "builder/builder_test_support.h"

namespace builder {

using builder_test::Pcx;
using testing_support::TempDir;

namespace {
// Decodes into a slot of thumbnail size filled with 0xAA, so a byte that was not stored can be
// recognised.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& image, std::size_t* stored = nullptr) {
  std::vector<std::uint8_t> out(256, 0xAA);
  std::size_t n = DecodeThumbnailPcx(image, out);
  if (stored) *stored = n;
  return out;
}
}  // namespace

TEST(DecodeThumbnailPcx, SixteenBySixteenFillsTheSlotExactly) {
  std::vector<std::uint8_t> encoded;
  // Values stay below 190, so each is a literal and one encoded byte gives one pixel.
  for (int i = 0; i < 256; ++i) encoded.push_back(static_cast<std::uint8_t>(i % 190));
  std::size_t stored = 0;
  auto out = Decode(Pcx(16, 16, 1, 16, encoded), &stored);
  EXPECT_EQ(stored, 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i % 190);
}

TEST(DecodeThumbnailPcx, LiteralsRunsAndTheirLimits) {
  struct Case {
    const char* what;
    int width, height, planes, bytesPerLine;
    std::vector<std::uint8_t> encoded;
    std::vector<std::uint8_t> expected;  // the stored bytes; the rest of the slot untouched
  };
  // The run length is the marker less 192: 0xC3 is 195 and repeats the next byte 3 times. Width
  // and bytes per line are set apart in some cases because the first decides what is stored and
  // the second when a row ends.
  const std::vector<Case> cases = {
      {"192 is a literal pixel", 4, 1, 1, 4, {0xC0, 1, 2, 3}, {0xC0, 1, 2, 3}},
      {"193 and above start a run", 4, 1, 1, 4, {0xC3, 7, 9}, {7, 7, 7, 9}},
      {"a run may hold any value", 4, 1, 1, 4, {0xC4, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      // x <= width stores one pixel past the width; later ones are skipped.
      {"pixels up to x = width", 2, 2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
      {"a run starting past the width is skipped", 1, 1, 1, 8, {1, 2, 0xC6, 9}, {1, 2}},
      {"a run starting at the width is stored whole", 2, 1, 1, 4, {1, 2, 0xC3, 9}, {1, 2, 9, 9, 9}},
      // Lines are padded to a multiple of 4 with zeros after the decoded bytes.
      {"padding to 4", 3, 2, 1, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 4, 5, 6, 0}},
      {"padding of two planes", 1, 1, 2, 3, {1, 2, 3}, {1, 2, 0, 0, 0, 0, 0}},  // line 6, padded 8, x ends at 3
      {"no height, nothing", 4, 0, 1, 4, {1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    std::size_t stored = 0;
    auto out = Decode(Pcx(c.width, c.height, c.planes, c.bytesPerLine, c.encoded), &stored);
    ASSERT_EQ(stored, c.expected.size()) << c.what;
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin())) << c.what;
    // The byte just after the expected ones must be untouched, which catches a write that the
    // count leaves out.
    EXPECT_EQ(out[c.expected.size()], 0xAA) << c.what;
  }
}

TEST(DecodeThumbnailPcx, OversizedImagesAreCutToTheSlot) {
  // 64 x 64 gives 4096 pixels for 256 places, so decoding stops after the first four rows.
  std::vector<std::uint8_t> encoded(64 * 64, 5);
  std::size_t stored = 0;
  std::vector<std::uint8_t> out(256, 0);  // exactly the slot: the sanitizers watch past it
  stored = DecodeThumbnailPcx(Pcx(64, 64, 1, 64, encoded), out);
  EXPECT_EQ(stored, 256u);
  EXPECT_EQ(out, std::vector<std::uint8_t>(256, 5));
  // One run may not spill past the slot either.
  std::vector<std::uint8_t> runs;
  // 0xFF repeats its value 255 - 192 = 63 times. Four runs store 252 bytes, and the fifth has to
  // stop after 4 of its 63.
  for (int i = 0; i < 9; ++i) runs.insert(runs.end(), {0xFF, 3});
  stored = DecodeThumbnailPcx(Pcx(1000, 1, 1, 1000, runs), out);
  EXPECT_EQ(stored, 256u);
}

TEST(DecodeThumbnailPcx, TruncatedImagesKeepWhatWasDecoded) {
  auto whole = Pcx(16, 16, 1, 16, std::vector<std::uint8_t>(256, 7));
  // Sizes below 128 lack a full header and 128 has no pixels, so all of these store nothing; 200
  // stores 200 - 128 = 72. The largest size is one byte short, which leaves out[255] as the
  // untouched byte to look at.
  for (std::size_t size : {std::size_t{0}, std::size_t{60}, std::size_t{127}, std::size_t{128}, std::size_t{129},
                           std::size_t{200}, whole.size() - 1}) {
    std::vector<std::uint8_t> image(whole.begin(), whole.begin() + static_cast<long>(size));
    std::size_t stored = 0;
    auto out = Decode(image, &stored);
    EXPECT_EQ(stored, size > 128 ? size - 128 : 0) << size;
    EXPECT_EQ(out[stored], 0xAA) << size;
  }
  // A run marker as the very last byte has no value to repeat.
  std::size_t stored = 0;
  // The literal 1 is stored, and the run that follows adds nothing.
  Decode(Pcx(4, 1, 1, 4, {1, 0xC3}), &stored);
  EXPECT_EQ(stored, 1u);
}

TEST(FoldTextureId, RefinedOffsetsFoldBackToTheLevel2Id) {
  struct Case {
    std::uint32_t id, folded;
  };
  // Both offsets can apply to one id: 20000 - 8192 = 11808, and 11808 - 4096 = 7712. The result
  // may still be 4096 or more, as each offset is taken off only once.
  for (const Case& c : {Case{12, 12}, Case{4108, 12}, Case{8204, 12}, Case{4095, 4095}, Case{4096, 0},
                        Case{8191, 4095}, Case{8192, 0}, Case{12288, 0}, Case{20000, 7712}}) {
    EXPECT_EQ(FoldTextureId(c.id), c.folded) << c.id;
  }
}

TEST(ThumbnailMemberName, ReplacesTheFirstCharacterWithT) {
  EXPECT_EQ(ThumbnailMemberName("HBASE395.pcx"), "TBASE395.pcx");
  EXPECT_EQ(ThumbnailMemberName("x"), "T");
}

TEST(ThumbnailSource, DecodesEachTextureOnceAndCountsIt) {
  TempDir dir;
  // Gives the pixels the values 0 to 255 in row order, so a shifted or swapped pixel shows.
  auto pixels = [](int r, int c) { return static_cast<std::uint8_t>(r * 16 + c); };
  ASSERT_TRUE(builder_test::WriteZip(dir / "texture.zip", {{"tcost00f.PCX", builder_test::Thumbnail16(pixels)}}));
  TextureArchive archive;
  ASSERT_TRUE(archive.OpenArchive(dir / "texture.zip"));
  TextureCatalogue catalogue;  // default rows: 0 is HCOST00F.pcx, 1 is HCOST007.pcx
  builder_test::Services s;
  ThumbnailSource source(catalogue, archive, s.services);

  Thumbnail out{};
  ASSERT_TRUE(source.LoadThumbnail(8192, out));  // a level-0 id folds back to 0
  for (int i = 0; i < 256; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i);
  EXPECT_NE(catalogue.FindTextureRecord(0)->thumbnail, nullptr);
  // 4096 and 0 fold to the id already loaded through 8192, so both return the same stored
  // thumbnail and the count stays at 1.
  EXPECT_EQ(source.Get(0), source.Get(4096));
  EXPECT_EQ(s.services.TexturesLoaded(), 1);

  Thumbnail untouched{};
  untouched.fill(3);
  EXPECT_FALSE(source.LoadThumbnail(1, untouched));  // member TCOST007.pcx is missing
  // The second call is answered from the noted miss and must fail in the same way.
  EXPECT_FALSE(source.LoadThumbnail(1, untouched));
  EXPECT_FALSE(source.LoadThumbnail(15, untouched));  // no record with id 15
  EXPECT_EQ(untouched[0], 3);
  EXPECT_EQ(catalogue.FindTextureRecord(1)->thumbnail, nullptr);
  EXPECT_EQ(s.services.TexturesLoaded(), 1);
  // The failed lookups must not add a counter event of their own.
  EXPECT_EQ(s.progress.events, std::vector<std::string>{"text counter Textures: 1"});
}

}  // namespace builder
