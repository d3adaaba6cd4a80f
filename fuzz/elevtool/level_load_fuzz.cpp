// Feeds a level pair to meshmend's LoadLevel and saves what it loaded. Byte 0 chooses the
// shape: bits 0-1 and 2-3 the blocks across and down less one, bit 4 the 9-byte layout,
// bit 5 a stop already requested, bit 6 the save reusing the image the load kept. Bytes
// 1-2 are the length of theater.o2, which follows; the rest is theater.l2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "elevtool/level_files.h"
#include "elevtool/level_image.h"
#include "elevtool/level_io.h"
#include "elevtool/level_matrix.h"
#include "fuzz/fuzz_files.h"
#include "platform/progress.h"
#include "platform/testing/recording.h"
#include "terrain/byte_order.h"
#include "terrain/terrain_post.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool SameBytes(const std::vector<std::uint8_t>& a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::TwoFiles in;
  if (!fuzz_support::SplitTwoFiles(data, size, 1, in)) return 0;
  const std::uint8_t choice = in.head[0];
  elevtool::LevelShape shape;
  shape.blocksAcross = 1 + (choice & 3);
  shape.blocksDown = 1 + ((choice >> 2) & 3);
  shape.layout = choice & 16 ? terrain::PostLayout::Nine : terrain::PostLayout::Seven;
  const bool stop = (choice & 32) != 0;
  const bool reuseImage = (choice & 64) != 0;

  auto& inputs = fuzz_support::InputFiles::Get();
  elevtool::LevelFiles files;
  files.offsetPath = inputs.Write("theater.o2", in.first);
  files.levelPath = inputs.Write("theater.l2", in.second);
  // The tool opens no empty level file; such a pair never reaches the load.
  const bool opened = files.level.Open(files.levelPath) && files.offsets.Open(files.offsetPath);
  Check(opened == (!in.first.empty() && !in.second.empty()));
  if (!opened) return 0;

  // Loadable when the first across x down entries are there and each names a whole copy.
  const std::size_t count = static_cast<std::size_t>(shape.blocksAcross) * shape.blocksDown;
  const std::uint64_t blockBytes = terrain::BlockBytes(shape.layout);
  bool loadable = in.first.size() / 4 >= count;
  for (std::size_t b = 0; loadable && b < count; ++b)
    loadable = terrain::ReadU32LE(in.first.data() + 4 * b) + blockBytes <= in.second.size();

  platform::RecordingProgress progress;
  progress.cancel = stop;
  platform::RecordingMessages messages;
  elevtool::LevelMatrix matrix;
  elevtool::LevelImage image;
  elevtool::LevelIoResult loaded = elevtool::LoadLevel(files, shape, matrix, progress, messages, &image);
  if (!loadable) {
    Check(loaded == elevtool::LevelIoResult::Failed && matrix.Empty() && messages.shown.size() == 2);
    return 0;
  }
  Check(messages.shown.empty());
  if (stop) {
    Check(loaded == elevtool::LevelIoResult::Stopped && matrix.Empty() && !files.IsOpen());
    return 0;
  }
  Check(loaded == elevtool::LevelIoResult::Done);
  Check(matrix.PostsAcross() == 16 * shape.blocksAcross && matrix.PostsDown() == 16 * shape.blocksDown);
  const std::size_t postBytes = terrain::PostBytes(shape.layout);
  for (int y = 0; y < matrix.PostsDown(); ++y) {
    for (int x = 0; x < matrix.PostsAcross(); ++x) {
      const std::size_t b = static_cast<std::size_t>(y / 16) * shape.blocksAcross + static_cast<std::size_t>(x / 16);
      const std::uint32_t at = terrain::ReadU32LE(in.first.data() + 4 * b);
      const std::uint8_t* p = in.second.data() + at + static_cast<std::size_t>(terrain::PostIndex(x % 16, y % 16)) * postBytes;
      Check(matrix.Get(matrix.Index(x, y)) == terrain::DecodePost(p, shape.layout));
    }
  }

  // Every post goes back as it was read, so an unchanged save leaves both files as they were,
  // whatever the entries share or overlap.
  elevtool::LevelIoResult saved =
      elevtool::SaveLevel(files, shape, matrix, progress, messages, reuseImage ? &image : nullptr);
  Check(saved == elevtool::LevelIoResult::Done && matrix.Empty() && messages.shown.empty());
  files.Close();
  Check(SameBytes(inputs.Read("theater.o2"), in.first));
  Check(SameBytes(inputs.Read("theater.l2"), in.second));
  return 0;
}
