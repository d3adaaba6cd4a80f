#include "elevtool/level_io.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "platform/parallel.h"
#include "platform/last_error_report.h"
#include "terrain/block_fields.h"
#include "terrain/byte_order.h"

namespace elevtool {

namespace {

using terrain::kBlockSide;

/// Block rows are handled in groups that end on the rows progress is reported for
/// (0, 10, 20, ...): the stop request is seen and progress shown between groups.
struct RowGroup {
  int first;
  int last;  // inclusive
};

std::vector<RowGroup> RowGroups(int blocksDown) {
  std::vector<RowGroup> groups;
  int first = 0;
  while (first < blocksDown) {
    int last = first == 0 ? 0 : std::min(blocksDown - 1, (first + 9) / 10 * 10);
    groups.push_back({first, last});
    first = last + 1;
  }
  return groups;
}

/// The group (index into RowGroups) that block row `row` belongs to.
int RowGroupOf(int row) { return row == 0 ? 0 : (row + 9) / 10; }

void ReportBlock(platform::Progress& progress, int blockIndex) {
  progress.SetText(platform::ProgressField::Counter, std::to_string(blockIndex));
  progress.SetPosition(blockIndex);
}

/// Reads up to `count` offset entries; the result may be shorter when the file is.
bool ReadOffsets(const TerrainFile& file, std::size_t count, std::vector<std::uint32_t>& entries) {
  std::size_t available = std::min<std::uint64_t>(count, file.Size() / 4);
  std::vector<std::uint8_t> bytes(available * 4);
  if (available > 0 && !file.ReadAt(0, bytes.data(), bytes.size())) return false;
  entries.resize(available);
  for (std::size_t i = 0; i < available; ++i) entries[i] = terrain::ReadU32LE(bytes.data() + 4 * i);
  return true;
}

/// The field arrays of `m` at block position (bx, by).
terrain::BlockFieldArrays BlockAt(const LevelMatrix& m, int bx, int by) {
  const std::size_t i = m.Index(kBlockSide * bx, kBlockSide * by);
  return {m.TextureIds() + i, m.Elevations() + i, m.Colours() + i, m.Headings() + i, m.Tilts() + i,
          static_cast<std::size_t>(m.PostsAcross())};
}

/// Copies bytes [begin, end) of `from` to the same place of `to`.
bool CopyRange(const TerrainFile& from, const TerrainFile& to, std::uint64_t begin, std::uint64_t end) {
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(end > begin ? end - begin : 0, 1u << 20)));
  for (std::uint64_t at = begin; at < end; at += chunk.size()) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
    errno = 0;
    if (!from.ReadAt(at, chunk.data(), n)) {
      if (errno == 0) errno = EIO;  // the file ended early: it changed under the save
      return false;
    }
    if (!to.WriteAt(at, chunk.data(), n)) return false;
  }
  return true;
}

/// Bytes a save writes to a separate output at a time; the stop is asked between them.
constexpr std::uint64_t kOutputPiece = 16u << 20;

/// The most blocks along a side: 16 posts per block must keep the posts within an int.
constexpr int kMaxShapeBlocks = 1 << 26;

bool ShapeFits(const LevelShape& shape) {
  return shape.blocksAcross > 0 && shape.blocksDown > 0 && shape.blocksAcross <= kMaxShapeBlocks &&
         shape.blocksDown <= kMaxShapeBlocks;
}

}  // namespace

LevelIoResult LoadLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& target,
                        platform::Progress& progress, platform::Messages& messages, LevelImage* keep) {
  target.Release();
  if (shape.blocksAcross <= 0 || shape.blocksDown <= 0) return LevelIoResult::Done;  // nothing to hold
  const std::size_t count = static_cast<std::size_t>(shape.blocksAcross) * static_cast<std::size_t>(shape.blocksDown);
  const std::uint64_t blockBytes = terrain::BlockBytes(shape.layout);
  auto failRead = [&] {
    target.Release();
    texts::ShowBoxAboutFile(messages, texts::kL2EndOfFile, files.levelPath);
    texts::ShowBoxAboutFile(messages, texts::kL2Error, files.levelPath);
    return LevelIoResult::Failed;
  };

  std::vector<std::uint32_t> entries;
  if (!ShapeFits(shape) || !ReadOffsets(files.offsets, count, entries) || entries.size() < count) {
    texts::ShowBoxAboutFile(messages, texts::kO2EndOfFile, files.offsetPath);
    texts::ShowBoxAboutFile(messages, texts::kO2Error, files.offsetPath);
    return LevelIoResult::Failed;
  }
  const std::uint64_t fileSize = files.level.Size();
  std::uint64_t end = 0;
  for (std::uint32_t entry : entries) {
    if (entry + blockBytes > fileSize) return failRead();
    end = std::max(end, entry + blockBytes);
  }
  if (!target.Allocate(kBlockSide * shape.blocksAcross, kBlockSide * shape.blocksDown)) {
    texts::ShowBox(messages, texts::kLevelOutOfMemory, {files.levelPath});
    return LevelIoResult::Failed;
  }
  // The stored copies are read in one pass over the file (each copy once, however many
  // positions share it) and decoded from memory.
  LevelImage image;
  if (!image.Read(files.level, end, &progress)) {
    if (!progress.CancelRequested()) return failRead();
    target.Release();
    files.Close();
    return LevelIoResult::Stopped;
  }

  const int across = shape.blocksAcross;
  for (const RowGroup& group : RowGroups(shape.blocksDown)) {
    const std::size_t begin = static_cast<std::size_t>(group.first) * across;
    const std::size_t blocks = static_cast<std::size_t>(group.last - group.first + 1) * across;
    platform::ParallelFor(blocks, [&](std::size_t from, std::size_t to) {
      for (std::size_t b = begin + from; b < begin + to; ++b)
        terrain::DecodeBlockFields(image.Data() + entries[b], shape.layout,
                                   BlockAt(target, static_cast<int>(b % across), static_cast<int>(b / across)));
    });
    if (progress.CancelRequested()) {
      target.Release();
      files.Close();
      return LevelIoResult::Stopped;
    }
    if (group.last % 10 == 0) ReportBlock(progress, (group.last + 1) * across - 1);
  }
  if (keep != nullptr) *keep = std::move(image);
  return LevelIoResult::Done;
}

LevelIoResult SaveLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& matrix,
                        platform::Progress& progress, platform::Messages& messages, LevelImage* base,
                        const TerrainFile* output) {
  if (shape.blocksAcross <= 0 || shape.blocksDown <= 0) {
    matrix.Release();
    return LevelIoResult::Done;
  }
  auto failWrite = [&] {
    texts::ShowBoxAboutFile(messages, texts::kL2EndOfFile, files.levelPath);
    texts::ShowBoxAboutFile(messages, texts::kL2Error, files.levelPath);
    return LevelIoResult::Failed;
  };
  if (!ShapeFits(shape) || matrix.PostsAcross() != kBlockSide * shape.blocksAcross ||
      matrix.PostsDown() != kBlockSide * shape.blocksDown)
    return failWrite();
  const std::size_t count = static_cast<std::size_t>(shape.blocksAcross) * static_cast<std::size_t>(shape.blocksDown);
  const std::uint64_t blockBytes = terrain::BlockBytes(shape.layout);
  const int across = shape.blocksAcross;

  std::vector<std::uint32_t> entries;
  if (!ReadOffsets(files.offsets, count, entries)) entries.clear();
  // Positions are written in order up to the first whose offset cannot be read or whose
  // stored copy does not lie inside the file; that one fails the save.
  const std::uint64_t fileSize = files.level.Size();
  std::size_t limit = 0;
  while (limit < entries.size() && entries[limit] + blockBytes <= fileSize) ++limit;
  const bool offsetMissing = limit == entries.size() && limit < count;

  // Writing position by position in block-index order leaves each stored copy as the last
  // position naming it wrote it, and a stop after a block row leaves the rows before it
  // written. Within a group of rows only the last position naming a copy needs to write
  // it, and those writes touch distinct copies, so they may go in any order. Copies that
  // overlap without being equal (no builder writes them) are written one by one in order.
  std::vector<std::uint32_t> order(limit);
  for (std::size_t b = 0; b < limit; ++b) order[b] = static_cast<std::uint32_t>(b);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return entries[a] != entries[b] ? entries[a] < entries[b] : a < b;
  });
  bool overlapping = false;
  for (std::size_t k = 1; k < limit; ++k) {
    std::uint64_t previous = entries[order[k - 1]];
    if (entries[order[k]] != previous && entries[order[k]] < previous + blockBytes) overlapping = true;
  }
  auto groupOf = [&](std::size_t b) { return RowGroupOf(static_cast<int>(b / across)); };
  std::vector<std::uint8_t> writes(limit, 1);
  if (!overlapping)
    for (std::size_t k = 0; k + 1 < limit; ++k)
      if (entries[order[k]] == entries[order[k + 1]] && groupOf(order[k]) == groupOf(order[k + 1])) writes[order[k]] = 0;

  // The named span of the file is read, the copies are encoded into it, and it is written
  // back when the save ends (or stops or fails): bytes no position wrote go back as they
  // were, so the file ends up as if each position had been written in place.
  std::uint64_t begin0 = UINT64_MAX, end0 = 0;
  for (std::size_t b = 0; b < limit; ++b) {
    begin0 = std::min<std::uint64_t>(begin0, entries[b]);
    end0 = std::max(end0, entries[b] + blockBytes);
  }
  LevelImage fresh;
  LevelImage& image = base != nullptr && base->Matches(files.level, end0) ? *base : fresh;
  if (limit > 0 && &image == &fresh && !image.Read(files.level, end0, &progress)) {
    if (!progress.CancelRequested()) return failWrite();
    files.Close();
    return LevelIoResult::Stopped;
  }
  auto writeBlock = [&](std::size_t b) {
    terrain::EncodeBlockFields(BlockAt(matrix, static_cast<int>(b % across), static_cast<int>(b / across)),
                               shape.layout, image.Data() + entries[b]);
  };
  // A write that fails names the file and the reason before the boxes of any failed save.
  // A separate output takes the whole file: the image from its start, then whatever of
  // the level file lies past the last stored copy.
  // A stop while it is written throws the output away, so it goes in pieces with the stop
  // asked between them.
  bool outputStopped = false;
  auto write = [&] {
    if (output == nullptr) return limit == 0 || image.Write(files.level, begin0, end0);
    const std::uint64_t copied = limit == 0 ? 0 : end0;
    for (std::uint64_t at = 0; at < copied; at += kOutputPiece) {
      if (progress.CancelRequested()) {
        outputStopped = true;
        return false;
      }
      if (!image.Write(*output, at, std::min(copied, at + kOutputPiece))) return false;
    }
    return CopyRange(files.level, *output, copied, fileSize);
  };
  auto stopped = [&] {
    files.Close();
    return LevelIoResult::Stopped;
  };
  auto flush = [&] {
    if (write()) return true;
    if (outputStopped) return false;
    texts::ShowBox(messages, texts::kLevelWrite, {files.levelPath, platform::SystemErrorText(errno)});
    return false;
  };
  for (const RowGroup& group : RowGroups(shape.blocksDown)) {
    const std::size_t begin = static_cast<std::size_t>(group.first) * across;
    const std::size_t end = static_cast<std::size_t>(group.last + 1) * across;
    const std::size_t last = std::min(limit, end);
    if (begin < last) {
      if (overlapping) {
        for (std::size_t b = begin; b < last; ++b) writeBlock(b);
      } else {
        platform::ParallelFor(last - begin, [&](std::size_t from, std::size_t to) {
          for (std::size_t b = begin + from; b < begin + to; ++b)
            if (writes[b]) writeBlock(b);
        });
      }
    }
    if (last < end) {  // the position at `limit` failed
      if (!flush() || !offsetMissing) return outputStopped ? stopped() : failWrite();
      texts::ShowBoxAboutFile(messages, texts::kO2EndOfFile, files.offsetPath);
      texts::ShowBoxAboutFile(messages, texts::kL2Error, files.levelPath);
      return LevelIoResult::Failed;
    }
    if (progress.CancelRequested()) {
      // An output that is thrown away needs none of the rows.
      bool flushed = output != nullptr || flush();
      files.Close();
      return flushed ? LevelIoResult::Stopped : failWrite();
    }
    if (group.last % 10 == 0) ReportBlock(progress, (group.last + 1) * across - 1);
  }
  if (!flush()) return outputStopped ? stopped() : failWrite();
  matrix.Release();
  return LevelIoResult::Done;
}

}  // namespace elevtool
