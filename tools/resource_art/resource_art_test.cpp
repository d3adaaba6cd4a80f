/*
 * Checks the generated art at three levels: the kept files against fresh output byte for byte, the
 * icon and clip bytes against fixed offsets in their formats, and the clip's frames as pixels
 * before encoding. The readers at the top decode little-endian fields for the format tests. A
 * deliberate change to a drawing or an encoder makes the first test fail until the kept files are
 * regenerated.
 */
#include "tools/resource_art/resource_art.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/resource_art/clip_file.h"
#include "tools/resource_art/program_art.h"

namespace resource_art {
namespace {

// `at` throws beyond the end, so a short file fails the test instead of being read out of bounds.
std::uint32_t Read16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t Read32(const Bytes& b, std::size_t at) { return Read16(b, at) | Read16(b, at + 2) << 16; }
std::string Code(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(ResourceArt, TheFilesInTheTreeAreWhatTheGeneratorDraws) {
  for (const ArtFile& art : kArtFiles) {
    SCOPED_TRACE(art.treePath);
    std::ifstream in(std::string(THEATER_SOURCE_DIR) + "/" + std::string(art.treePath), std::ios::binary);
    ASSERT_TRUE(in) << "missing: run build/tools/resource_art/make-resource-art on the source tree";
    const Bytes kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not the bytes.
    EXPECT_TRUE(kept == *MakeArt(art.name)) << "stale: run make-resource-art on the source tree";
  }
  EXPECT_FALSE(MakeArt("no-such-art"));
}

TEST(ResourceArt, AnIconFileHoldsEverySizeAsABitmapWithItsMask) {
  const Bytes icon = *MakeArt("lodforge-icon");
  ASSERT_EQ(Read16(icon, 2), 1u);  // an icon
  ASSERT_EQ(Read16(icon, 4), std::size(kIconSizes));
  for (std::size_t i = 0; i < std::size(kIconSizes); ++i) {
    const std::uint32_t side = static_cast<std::uint32_t>(kIconSizes[i]);
    SCOPED_TRACE(side);
    // A 6-byte header, then 16 bytes per image; the size is at 8 and the offset at 12 within an
    // entry.
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(icon[entry], side);
    EXPECT_EQ(Read16(icon, entry + 6), 32u);
    const std::uint32_t size = Read32(icon, entry + 8), offset = Read32(icon, entry + 12);
    // An ASSERT, because the unchecked `[]` reads below rely on it.
    ASSERT_LE(offset + size, icon.size());
    // Mask rows are padded to 4 bytes: sides 16, 24 and 32 need 4, side 48 needs 8. Side 16 makes
    // 40 + 1024 + 64 = 1128 bytes in all.
    const std::uint32_t maskRow = (side + 31) / 32 * 4;
    EXPECT_EQ(size, 40 + side * side * 4 + maskRow * side);
    EXPECT_EQ(Read32(icon, offset + 4), side);
    EXPECT_EQ(Read32(icon, offset + 8), 2 * side);  // colour and mask
    // Bottom-up BGRA: the corner pixel lies outside the rounded frame, the centre inside.
    const std::size_t pixels = offset + 40;
    EXPECT_EQ(icon[pixels + 3], 0) << "corner alpha";
    EXPECT_EQ(icon[pixels + ((side / 2) * side + side / 2) * 4 + 3], 255) << "centre alpha";
    const std::size_t mask = pixels + side * side * 4;
    // The highest bit of a mask byte is its leftmost pixel, here the bottom-left corner.
    EXPECT_EQ(icon[mask] & 0x80, 0x80) << "the transparent corner is masked";
  }
}

TEST(ResourceArt, TheBusyClipIsAnUncompressedEightBitAviWithAnIndexEntryPerFrame) {
  const Bytes avi = *MakeArt("busy-clip");
  const IndexedClip clip = BusyClip();
  ASSERT_EQ(Code(avi, 0), "RIFF");
  EXPECT_EQ(Read32(avi, 4), avi.size() - 8);
  EXPECT_EQ(Code(avi, 8), "AVI ");
  EXPECT_EQ(Code(avi, 12), "LIST");
  EXPECT_EQ(Code(avi, 20), "hdrl");
  ASSERT_EQ(Code(avi, 24), "avih");
  // The "avih" data starts at 32, after its code at 24 and size at 28; the frame count is the
  // fifth 4-byte field, at 48.
  EXPECT_EQ(Read32(avi, 32), 70000u);  // microseconds per frame
  EXPECT_EQ(Read32(avi, 48), clip.frames.size());
  EXPECT_EQ(Read32(avi, 64), static_cast<std::uint32_t>(clip.width));
  EXPECT_EQ(Read32(avi, 68), static_cast<std::uint32_t>(clip.height));
  const std::size_t format = std::string(avi.begin(), avi.end()).find("strf");
  ASSERT_NE(format, std::string::npos);
  EXPECT_EQ(Read16(avi, format + 8 + 14), 8u);  // bits per pixel
  EXPECT_EQ(Read32(avi, format + 8 + 16), 0u);  // uncompressed
  // Searched from the end because the index follows the frame data.
  const std::size_t index = std::string(avi.begin(), avi.end()).rfind("idx1");
  ASSERT_NE(index, std::string::npos);
  EXPECT_EQ(Read32(avi, index + 4), 16 * clip.frames.size());
  const std::size_t movie = std::string(avi.begin(), avi.end()).find("movi");
  // Entries are 16 bytes and start 8 past "idx1", with the offset 8 into each. Offsets count from
  // the "movi" code itself, so the first is 4.
  for (std::size_t i = 0; i < clip.frames.size(); ++i)
    EXPECT_EQ(Code(avi, movie + Read32(avi, index + 8 + 16 * i + 8)), "00db") << "frame " << i;
}

TEST(ResourceArt, TheHighlightRunsToTheEndAndBack) {
  const IndexedClip clip = BusyClip();
  ASSERT_EQ(clip.frames.size(), 28u);
  // The middle row crosses every cell; the brightest shade is the highlight.
  auto head = [&](std::size_t frame) {
    const std::size_t row = static_cast<std::size_t>(clip.height / 2 * clip.width);
    std::size_t brightest = 0;
    for (std::size_t x = 0; x < static_cast<std::size_t>(clip.width); ++x)
      if (clip.frames[frame][row + x] > clip.frames[frame][row + brightest]) brightest = x;
    return brightest;
  };
  EXPECT_LT(head(0), head(1));
  EXPECT_LT(head(1), head(13));
  EXPECT_EQ(head(13), head(14));  // the turn at the end
  // The head in frame 27 - n is where it was in frame n, and the fade is symmetric, so whole
  // frames match.
  for (std::size_t frame = 0; frame < 14; ++frame) EXPECT_EQ(clip.frames[frame], clip.frames[27 - frame]);
  EXPECT_EQ(clip.frames[0][0], 0) << "the corner is background";
}

}  // namespace
}  // namespace resource_art
