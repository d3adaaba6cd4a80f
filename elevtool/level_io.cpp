#include "elevtool/level_io.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "elevtool/parallel.h"
#include "terrain/byte_order.h"

namespace elevtool {

namespace {

using terrain::kBlockSide;
using terrain::PostLayout;

/// Pieces in which the post-block file is read and written back.
constexpr std::size_t kIoChunk = 64u << 20;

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

/// A buffer of the first `size` bytes of the post-block file, or null.
std::unique_ptr<std::uint8_t[]> NewBuffer(std::uint64_t size) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(size, 1)]);
}

bool ReadSpan(const TerrainFile& file, std::uint8_t* buffer, std::uint64_t size) {
  for (std::uint64_t done = 0; done < size;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kIoChunk, size - done));
    if (!file.ReadAt(done, buffer + done, piece)) return false;
    done += piece;
  }
  return true;
}

bool WriteSpan(const TerrainFile& file, const std::uint8_t* buffer, std::uint64_t begin, std::uint64_t end) {
  for (std::uint64_t done = begin; done < end;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kIoChunk, end - done));
    if (!file.WriteAt(done, buffer + done, piece)) return false;
    done += piece;
  }
  return true;
}

/// Posts of block position (bx, by) to and from their stored copy at `block`.
void DecodeBlock(const std::uint8_t* block, PostLayout layout, LevelMatrix& m, int bx, int by) {
  std::size_t postBytes = terrain::PostBytes(layout);
  std::uint32_t* textures = m.TextureIds();
  std::int16_t* elevations = m.Elevations();
  std::uint8_t* colours = m.Colours();
  std::uint8_t* headings = m.Headings();
  std::uint8_t* tilts = m.Tilts();
  for (int py = 0; py < kBlockSide; ++py) {
    std::size_t i = m.Index(kBlockSide * bx, kBlockSide * by + py);
    const std::uint8_t* p = block + static_cast<std::size_t>(kBlockSide * py) * postBytes;
    for (int px = 0; px < kBlockSide; ++px, ++i, p += postBytes) {
      if (layout == PostLayout::Nine) {
        textures[i] = terrain::ReadU32LE(p);
        elevations[i] = terrain::ReadI16LE(p + 4);
        colours[i] = p[6];
        headings[i] = p[7];
        tilts[i] = p[8];
      } else {
        textures[i] = terrain::ReadU16LE(p);
        elevations[i] = terrain::ReadI16LE(p + 2);
        colours[i] = p[4];
        headings[i] = p[5];
        tilts[i] = p[6];
      }
    }
  }
}

void EncodeBlock(const LevelMatrix& m, PostLayout layout, int bx, int by, std::uint8_t* block) {
  std::size_t postBytes = terrain::PostBytes(layout);
  const std::uint32_t* textures = m.TextureIds();
  const std::int16_t* elevations = m.Elevations();
  const std::uint8_t* colours = m.Colours();
  const std::uint8_t* headings = m.Headings();
  const std::uint8_t* tilts = m.Tilts();
  for (int py = 0; py < kBlockSide; ++py) {
    std::size_t i = m.Index(kBlockSide * bx, kBlockSide * by + py);
    std::uint8_t* p = block + static_cast<std::size_t>(kBlockSide * py) * postBytes;
    for (int px = 0; px < kBlockSide; ++px, ++i, p += postBytes) {
      if (layout == PostLayout::Nine) {
        terrain::WriteU32LE(p, textures[i]);
        terrain::WriteI16LE(p + 4, elevations[i]);
        p[6] = colours[i];
        p[7] = headings[i];
        p[8] = tilts[i];
      } else {
        terrain::WriteU16LE(p, static_cast<std::uint16_t>(textures[i]));
        terrain::WriteI16LE(p + 2, elevations[i]);
        p[4] = colours[i];
        p[5] = headings[i];
        p[6] = tilts[i];
      }
    }
  }
}

bool ShapeFits(const LevelShape& shape) {
  // 16 x blocks posts per side must stay within int.
  return shape.blocksAcross > 0 && shape.blocksDown > 0 && shape.blocksAcross <= (1 << 26) &&
         shape.blocksDown <= (1 << 26);
}

}  // namespace

LevelIoResult LoadLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& target,
                        platform::Progress& progress, const std::atomic<bool>& stopRequested,
                        platform::Messages& messages) {
  target.Release();
  if (shape.blocksAcross <= 0 || shape.blocksDown <= 0) return LevelIoResult::Done;  // nothing to hold
  const std::size_t count = static_cast<std::size_t>(shape.blocksAcross) * static_cast<std::size_t>(shape.blocksDown);
  const std::uint64_t blockBytes = terrain::BlockBytes(shape.layout);

  std::vector<std::uint32_t> entries;
  if (!ShapeFits(shape) || !ReadOffsets(files.offsets, count, entries) || entries.size() < count) {
    texts::ShowBox(messages, texts::kO2EndOfFile);
    texts::ShowBox(messages, texts::kO2Error);
    return LevelIoResult::Failed;
  }
  const std::uint64_t fileSize = files.level.Size();
  std::uint64_t end = 0;
  for (std::uint32_t entry : entries) {
    if (entry + blockBytes > fileSize) {
      texts::ShowBox(messages, texts::kL2EndOfFile);
      texts::ShowBox(messages, texts::kL2Error);
      return LevelIoResult::Failed;
    }
    end = std::max(end, entry + blockBytes);
  }
  auto buffer = NewBuffer(end);
  if (!buffer || !target.Allocate(kBlockSide * shape.blocksAcross, kBlockSide * shape.blocksDown)) {
    texts::ShowBox(messages, texts::kLevelOutOfMemory, {files.levelPath});
    return LevelIoResult::Failed;
  }
  if (!ReadSpan(files.level, buffer.get(), end)) {
    target.Release();
    texts::ShowBox(messages, texts::kL2EndOfFile);
    texts::ShowBox(messages, texts::kL2Error);
    return LevelIoResult::Failed;
  }

  const int across = shape.blocksAcross;
  for (const RowGroup& group : RowGroups(shape.blocksDown)) {
    std::size_t first = static_cast<std::size_t>(group.first) * across;
    std::size_t blocks = static_cast<std::size_t>(group.last - group.first + 1) * across;
    ParallelFor(blocks, [&](std::size_t begin, std::size_t stop) {
      for (std::size_t k = begin; k < stop; ++k) {
        std::size_t b = first + k;
        DecodeBlock(buffer.get() + entries[b], shape.layout, target, static_cast<int>(b % across),
                    static_cast<int>(b / across));
      }
    });
    if (stopRequested.load()) {
      target.Release();
      files.Close();
      return LevelIoResult::Stopped;
    }
    if (group.last % 10 == 0) ReportBlock(progress, (group.last + 1) * across - 1);
  }
  return LevelIoResult::Done;
}

LevelIoResult SaveLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& matrix,
                        platform::Progress& progress, const std::atomic<bool>& stopRequested,
                        platform::Messages& messages) {
  if (shape.blocksAcross <= 0 || shape.blocksDown <= 0) {
    matrix.Release();
    return LevelIoResult::Done;
  }
  auto failWrite = [&] {
    texts::ShowBox(messages, texts::kL2EndOfFile);
    texts::ShowBox(messages, texts::kL2Error);
    return LevelIoResult::Failed;
  };
  if (!ShapeFits(shape) || matrix.PostsAcross() != kBlockSide * shape.blocksAcross ||
      matrix.PostsDown() != kBlockSide * shape.blocksDown)
    return failWrite();
  const std::size_t count = static_cast<std::size_t>(shape.blocksAcross) * static_cast<std::size_t>(shape.blocksDown);
  const std::uint64_t blockBytes = terrain::BlockBytes(shape.layout);

  std::vector<std::uint32_t> entries;
  if (!ReadOffsets(files.offsets, count, entries)) entries.clear();
  // Positions are written in order up to the first whose offset cannot be read or whose
  // stored copy does not lie inside the file; that one fails the save.
  const std::uint64_t fileSize = files.level.Size();
  std::size_t limit = 0;
  std::uint64_t begin = UINT64_MAX, end = 0;
  while (limit < entries.size() && entries[limit] + blockBytes <= fileSize) {
    begin = std::min<std::uint64_t>(begin, entries[limit]);
    end = std::max(end, entries[limit] + blockBytes);
    ++limit;
  }
  const bool offsetMissing = limit == entries.size() && limit < count;

  std::unique_ptr<std::uint8_t[]> buffer;
  if (limit > 0) {
    buffer = NewBuffer(end);
    if (!buffer) {
      texts::ShowBox(messages, texts::kLevelOutOfMemory, {files.levelPath});
      return LevelIoResult::Failed;
    }
    if (!ReadSpan(files.level, buffer.get(), end)) return failWrite();
  }

  // A position whose stored copy no other position touches may be encoded at any time;
  // the others are encoded one after the other in the save order, so the last position
  // naming a shared copy decides its contents.
  std::vector<std::uint8_t> alone(limit, 0);
  {
    std::vector<std::uint32_t> byOffset(limit);
    for (std::size_t i = 0; i < limit; ++i) byOffset[i] = static_cast<std::uint32_t>(i);
    std::sort(byOffset.begin(), byOffset.end(), [&](std::uint32_t a, std::uint32_t b) {
      return entries[a] != entries[b] ? entries[a] < entries[b] : a < b;
    });
    for (std::size_t k = 0; k < limit; ++k) {
      std::uint64_t offset = entries[byOffset[k]];
      bool clearBefore = k == 0 || entries[byOffset[k - 1]] + blockBytes <= offset;
      bool clearAfter = k + 1 == limit || offset + blockBytes <= entries[byOffset[k + 1]];
      alone[byOffset[k]] = clearBefore && clearAfter;
    }
  }

  const int across = shape.blocksAcross;
  auto encode = [&](std::size_t b) {
    EncodeBlock(matrix, shape.layout, static_cast<int>(b % across), static_cast<int>(b / across),
                buffer.get() + entries[b]);
  };
  auto flush = [&] { return limit == 0 || WriteSpan(files.level, buffer.get(), begin, end); };

  for (const RowGroup& group : RowGroups(shape.blocksDown)) {
    std::size_t first = static_cast<std::size_t>(group.first) * across;
    std::size_t last = std::min(limit, static_cast<std::size_t>(group.last + 1) * across);
    if (first < last) {
      ParallelFor(last - first, [&](std::size_t from, std::size_t to) {
        for (std::size_t b = first + from; b < first + to; ++b)
          if (alone[b]) encode(b);
      });
      for (std::size_t b = first; b < last; ++b)
        if (!alone[b]) encode(b);
    }
    if (last < static_cast<std::size_t>(group.last + 1) * across) {
      // The position at `limit` failed.
      bool flushed = flush();
      if (!flushed || !offsetMissing) return failWrite();
      texts::ShowBox(messages, texts::kO2EndOfFile);
      texts::ShowBox(messages, texts::kL2Error);
      return LevelIoResult::Failed;
    }
    if (stopRequested.load()) {
      bool flushed = flush();
      files.Close();
      if (!flushed) return failWrite();
      return LevelIoResult::Stopped;
    }
    if (group.last % 10 == 0) ReportBlock(progress, (group.last + 1) * across - 1);
  }
  if (!flush()) return failWrite();
  matrix.Release();
  return LevelIoResult::Done;
}

}  // namespace elevtool
