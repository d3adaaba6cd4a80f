#include "elevtool/ded_import.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <new>
#include <string>

#include "elevtool/elevtool_texts.h"
#include "platform/parallel.h"
#include "terrain/byte_order.h"

namespace elevtool {
namespace {

// Record fields beyond these magnitudes are refused: they cannot be whole degrees or
// profile lengths of any real file, and they must convert to integers safely.
constexpr float kMaxCoordinate = 1.0e6f;
constexpr float kMaxCellSize = 16777216.0f;  // 2^24
// Profiles read at once when a cell is copied into the grid.
constexpr std::int64_t kProfilesPerChunk = 64;
/// The profile count of a cell that holds every other column only: each of its profiles
/// stands for two columns of the square.
constexpr std::int64_t kHalfDensityProfiles = 601;
/// The grid's progress is shown after every this many latitude rows of cells (0, 10, ...).
constexpr std::int32_t kReportCellRows = 10;

float ReadF32BE(const std::uint8_t* p) { return std::bit_cast<float>(terrain::ReadU32BE(p)); }

std::int32_t Trunc(float v) { return static_cast<std::int32_t>(v); }

bool UsableCoordinate(float v) { return std::isfinite(v) && std::fabs(v) < kMaxCoordinate; }

// Whole rows or columns of a record (its value truncated).
std::int64_t Count(float v) { return static_cast<std::int64_t>(v); }

bool Is601(const CoverageRecord& r) { return Count(r.columns) == kHalfDensityProfiles; }

// Profiles whose values land in the square: P, or in a cell of 601 profiles every other
// column's, (P + 1) / 2. The profile after them is read only to be discarded, so it is
// not read at all (it need not exist: a single cell of P profiles has none).
std::int64_t ProfilesUsed(const CoverageRecord& r, std::int32_t cellSide) {
  return Is601(r) ? (std::int64_t{cellSide} + 1) / 2 : std::int64_t{cellSide};
}

// Offset of cell h's elevations: cells are taken to be of equal size.
bool CellStart(const DedParse& parse, std::int32_t h, std::uint64_t& start) {
  const CoverageRecord& r = parse.coverage.records[h];
  std::uint64_t base = kDedCellTableOffset + kDedRecordBytes * static_cast<std::uint64_t>(parse.cellCount);
  std::uint64_t cellBytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(Count(r.columns)), static_cast<std::uint64_t>(Count(r.rows)),
                             &cellBytes) ||
      __builtin_mul_overflow(cellBytes, std::uint64_t{2} * static_cast<std::uint64_t>(h), &cellBytes) ||
      __builtin_add_overflow(base, cellBytes, &start))
    return false;
  return true;
}

/// The magic at offset 4 of the first 8 bytes, in any case.
bool HasDedMagic(const std::uint8_t* head) {
  static constexpr char kMagic[] = "ssys";
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(head[4 + i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMagic[i]) return false;
  }
  return true;
}

DedParse Fail(DedParse parse, DedError error, std::int32_t cell = -1) {
  parse.error = error;
  parse.badCell = cell;
  return parse;
}

void Report(std::int64_t count, platform::Progress& progress) {
  int value = static_cast<int>(count);
  progress.SetText(platform::ProgressField::Counter, std::to_string(value));
  progress.SetPosition(value);
}

}  // namespace

bool OpensAsOtherThanDed(const std::string& mapFile) {
  FileSource file;
  if (!file.Open(mapFile)) return false;
  std::uint8_t head[8];
  return !file.ReadExact(0, head, sizeof head) || !HasDedMagic(head);
}

std::int32_t ReadSummaryOffset(const std::uint8_t* first4) {
  std::int32_t offset = terrain::ReadI32LE(first4);
  if (offset <= 0) offset = static_cast<std::int32_t>(terrain::ReadU32BE(first4));
  return offset;
}

DedParse ParseDed(ByteSource& file) {
  DedParse out;
  const std::uint64_t size = file.Size();
  std::uint8_t head[8];
  if (!file.ReadExact(0, head, sizeof head)) return Fail(std::move(out), DedError::NotDed);
  out.summaryOffset = ReadSummaryOffset(head);
  if (!HasDedMagic(head)) return Fail(std::move(out), DedError::NotDed);

  std::uint8_t summary[8];
  if (out.summaryOffset <= 0 || static_cast<std::uint64_t>(out.summaryOffset) + sizeof summary > size ||
      !file.ReadExact(static_cast<std::uint64_t>(out.summaryOffset), summary, sizeof summary))
    return Fail(std::move(out), DedError::SummaryOutside);
  out.cellCount = static_cast<std::int32_t>(terrain::ReadU32BE(summary));
  out.minElevation = static_cast<std::int16_t>(terrain::ReadU16BE(summary + 4));
  out.maxElevation = static_cast<std::int16_t>(terrain::ReadU16BE(summary + 6));

  // The table must lie inside the file before anything is allocated for it.
  if (out.cellCount <= 0 ||
      kDedCellTableOffset + kDedRecordBytes * static_cast<std::uint64_t>(out.cellCount) > size)
    return Fail(std::move(out), DedError::CellTableTooLong);
  const std::size_t count = static_cast<std::size_t>(out.cellCount);
  std::vector<std::uint8_t> table(count * kDedRecordBytes);
  if (!file.ReadExact(kDedCellTableOffset, table.data(), table.size()))
    return Fail(std::move(out), DedError::CellTableTooLong);

  CoverageSet& set = out.coverage;
  set.records.resize(count);
  set.extent = GeoRect{100.0f, -100.0f, 190.0f, -190.0f};
  for (std::size_t h = 0; h < count; ++h) {
    const std::uint8_t* p = table.data() + h * kDedRecordBytes;
    float f[10];
    for (int i = 0; i < 10; ++i) f[i] = ReadF32BE(p + 4 * i);
    CoverageRecord& r = set.records[h];
    r = CoverageRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]};
    auto cell = static_cast<std::int32_t>(h);
    if (!UsableCoordinate(r.south) || !UsableCoordinate(r.north) || !UsableCoordinate(r.west) ||
        !UsableCoordinate(r.east) || !std::isfinite(r.rows) || !std::isfinite(r.columns) ||
        std::fabs(r.rows) >= kMaxCellSize || std::fabs(r.columns) >= kMaxCellSize)
      return Fail(std::move(out), DedError::CellBadValues, cell);
    if (Count(r.rows) < 1 || Count(r.columns) < 1) return Fail(std::move(out), DedError::CellNoSize, cell);
    set.extent.south = std::min(set.extent.south, r.south);
    set.extent.north = std::max(set.extent.north, r.north);
    set.extent.west = std::min(set.extent.west, r.west);
    set.extent.east = std::max(set.extent.east, r.east);
  }

  // By south latitude, then west longitude; equal keys keep file order.
  set.order.resize(count);
  for (std::size_t i = 0; i < count; ++i) set.order[i] = static_cast<std::int32_t>(i);
  std::stable_sort(set.order.begin(), set.order.end(), [&](std::int32_t x, std::int32_t y) {
    const CoverageRecord& a = set.records[x];
    const CoverageRecord& b = set.records[y];
    return a.south != b.south ? a.south < b.south : a.west < b.west;
  });

  // Cell grid: slot [G - c][L - a] for the record whose truncated corner is (G, L).
  // Slots beyond the 20 x 20 grid could never be read: the layout below holds at most 20
  // cells each way.
  set.cellGrid.Clear();
  const std::int32_t a = Trunc(set.extent.south), b = Trunc(set.extent.north);
  const std::int32_t c = Trunc(set.extent.west), d = Trunc(set.extent.east);
  if (a < b) {
    for (std::int32_t index : set.order) {
      const CoverageRecord& r = set.records[index];
      std::int32_t latitude = Trunc(r.south), longitude = Trunc(r.west);
      if (latitude < a || latitude >= b || longitude < c || longitude > d) continue;
      std::int32_t lonOffset = longitude - c, latOffset = latitude - a;
      if (lonOffset < kCellGridSide && latOffset < kCellGridSide) set.cellGrid.At(lonOffset, latOffset) = index;
    }
  }

  DedLayout& layout = out.layout;
  layout.latitudeCells = Trunc(set.extent.north - set.extent.south);
  layout.longitudeCells = Trunc(set.extent.east - set.extent.west);
  layout.cellSide = kDedPostsPerCell;
  if (count == 1 && (layout.longitudeCells > 1 || layout.latitudeCells > 1)) {
    layout.latitudeCells = layout.longitudeCells = 1;
    layout.cellSide = static_cast<std::int32_t>(Count(set.records[0].columns));
  }
  if (layout.latitudeCells > kCellGridSide || layout.longitudeCells > kCellGridSide)
    return Fail(std::move(out), DedError::TooWide);
  if (layout.latitudeCells < 1 || layout.longitudeCells < 1) return Fail(std::move(out), DedError::EmptyExtent);

  // Every value the build copies must come from a profile, and every profile it reads must
  // lie inside the file.
  layout.profileLength = static_cast<std::int32_t>(Count(set.records[0].rows));
  if (layout.profileLength < layout.cellSide) return Fail(std::move(out), DedError::CellShortProfiles, 0);
  const std::uint64_t profileBytes = static_cast<std::uint64_t>(layout.profileLength) * 2;
  bool anyCell = false;
  for (std::int32_t i = 0; i < layout.latitudeCells; ++i) {
    for (std::int32_t j = 0; j < layout.longitudeCells; ++j) {
      std::int32_t h = set.cellGrid.At(j, i);
      if (h == kEmptySlot) continue;
      anyCell = true;
      std::uint64_t start = 0, end = 0;
      if (!CellStart(out, h, start) ||
          __builtin_add_overflow(start, static_cast<std::uint64_t>(ProfilesUsed(set.records[h], layout.cellSide)) *
                                            profileBytes, &end) ||
          end > size)
        return Fail(std::move(out), DedError::CellOutsideFile, h);
    }
  }
  // A layout that no cell fills would only be zeros (and its size would be bounded by nothing
  // the file holds).
  if (!anyCell) return Fail(std::move(out), DedError::EmptyExtent);
  return out;
}

bool DedCoversTheater(const GeoRect& ded, const GeoRect& theater) {
  return !(ded.west > theater.west || ded.south > theater.south || ded.east < theater.east ||
           ded.north + 1.0f < theater.north);
}

bool DedMeetsTheater(const GeoRect& ded, const GeoRect& theater) {
  return ded.west < theater.east && theater.west < ded.east && ded.south < theater.north && theater.south < ded.north;
}

namespace {

enum class CellFill { Done, OutOfMemory, ReadFailed };

// Copies cell h into the square of latitude cell i, longitude cell j.
CellFill FillCell(ByteSource& file, const DedParse& parse, std::int32_t h, std::int32_t i, std::int32_t j,
                  ElevationGrid& grid, std::vector<std::uint8_t>& chunk) {
  const std::int32_t side = parse.layout.cellSide;
  const std::int64_t length = parse.layout.profileLength;
  const std::size_t stride = static_cast<std::size_t>(grid.columns);
  const CoverageRecord& record = parse.coverage.records[h];
  const bool half = Is601(record);
  std::uint64_t offset = 0;
  CellStart(parse, h, offset);
  const std::int64_t profiles = ProfilesUsed(record, side);
  // Profiles lie west to east, each south to north; profile q fills column q, or in a
  // cell of 601 profiles columns 2q and 2q + 1 (every odd column repeats the one before).
  // Values past the P-th of a profile, and columns past the square, are dropped.
  for (std::int64_t q0 = 0; q0 < profiles; q0 += kProfilesPerChunk) {
    const std::int64_t q1 = std::min(profiles, q0 + kProfilesPerChunk);
    const std::size_t bytes = static_cast<std::size_t>((q1 - q0) * length * 2);
    // The chunk grows to what a cell needs; the parse has checked that this lies in the file.
    if (chunk.size() < bytes) {
      try {
        chunk.resize(bytes);
      } catch (const std::bad_alloc&) {
        return CellFill::OutOfMemory;
      }
    }
    if (!file.ReadExact(offset, chunk.data(), bytes)) return CellFill::ReadFailed;
    offset += bytes;
    for (std::int32_t r = 0; r < side; ++r) {
      std::int16_t* row = grid.values.data() + (static_cast<std::size_t>(i) * side + r) * stride +
                          static_cast<std::size_t>(j) * side;
      for (std::int64_t q = q0; q < q1; ++q) {
        const std::uint8_t* p = chunk.data() + ((q - q0) * length + r) * 2;
        auto value = static_cast<std::int16_t>(terrain::ReadU16BE(p));
        std::int64_t column = half ? 2 * q : q;
        if (column < side) row[column] = value;
        if (half && column + 1 < side) row[column + 1] = value;
      }
    }
  }
  return CellFill::Done;
}

}  // namespace

DedBuild BuildDedGrid(ByteSource& file, const DedParse& parse, const ImportServices& services, ElevationGrid& grid) {
  const DedLayout& layout = parse.layout;
  const std::int32_t n = layout.latitudeCells, m = layout.longitudeCells, side = layout.cellSide;
  try {
    grid = ElevationGrid::Zeroed(n * side, m * side);
  } catch (const std::bad_alloc&) {
    grid.Release();
    return DedBuild::OutOfMemory;
  }

  // The cells of one latitude row fill disjoint squares, so they are copied side by side;
  // a stop is seen after any cell that was read, and no further cell is started.
  std::atomic<bool> stopped{false}, outOfMemory{false}, readFailed{false};
  for (std::int32_t i = 0; i < n; ++i) {
    platform::ParallelFor(static_cast<std::size_t>(m), [&](std::size_t begin, std::size_t end) {
      std::vector<std::uint8_t> chunk;
      for (std::size_t j = begin; j < end; ++j) {
        if (stopped || outOfMemory || readFailed) return;
        const std::int32_t h = parse.coverage.cellGrid.At(static_cast<int>(j), i);
        if (h == kEmptySlot) continue;
        switch (FillCell(file, parse, h, i, static_cast<std::int32_t>(j), grid, chunk)) {
          case CellFill::Done: break;
          case CellFill::OutOfMemory: outOfMemory = true; return;
          case CellFill::ReadFailed: readFailed = true; return;
        }
        if (services.progress.CancelRequested()) stopped = true;
      }
    });
    if (outOfMemory || readFailed || stopped) {
      grid.Release();
      return outOfMemory ? DedBuild::OutOfMemory : readFailed ? DedBuild::ReadFailed : DedBuild::Stopped;
    }
    if (i % kReportCellRows == 0) Report(static_cast<std::int64_t>(i + 1) * m, services.progress);
  }
  return DedBuild::Built;
}

ImportResult ImportDed(const std::string& mapFile, const GeoRect& theater, const ImportServices& services,
                       CoverageSet& coverage, ElevationGrid& grid) {
  platform::Messages& messages = services.messages;
  FileSource file;
  if (!file.Open(mapFile)) {
    texts::ShowBox(messages, texts::kMapFileOpen, {mapFile});
    return ImportResult::Refused;
  }
  DedParse parse = ParseDed(file);
  file.Close();

  const std::string cell = std::to_string(parse.badCell);
  switch (parse.error) {
    case DedError::None: break;
    case DedError::NotDed: texts::ShowBox(messages, texts::kNotDed, {mapFile}); return ImportResult::Refused;
    case DedError::SummaryOutside:
      texts::ShowBox(messages, texts::kDedSummaryOutside, {mapFile});
      return ImportResult::Refused;
    case DedError::CellTableTooLong:
      texts::ShowBox(messages, texts::kDedCellTableTooLong, {mapFile, std::to_string(parse.cellCount)});
      return ImportResult::Refused;
    case DedError::CellBadValues:
      texts::ShowBox(messages, texts::kDedCellBadValues, {mapFile, cell});
      return ImportResult::Refused;
    case DedError::CellNoSize: texts::ShowBox(messages, texts::kDedCellNoSize, {mapFile, cell}); return ImportResult::Refused;
    case DedError::TooWide: texts::ShowBox(messages, texts::kDedTooWide, {mapFile}); return ImportResult::Refused;
    case DedError::EmptyExtent: texts::ShowBox(messages, texts::kDedEmptyExtent, {mapFile}); return ImportResult::Refused;
    case DedError::CellShortProfiles:
      texts::ShowBox(messages, texts::kDedCellShortProfiles, {mapFile, cell});
      return ImportResult::Refused;
    case DedError::CellOutsideFile:
      texts::ShowBox(messages, texts::kDedCellOutsideFile, {mapFile, cell});
      return ImportResult::Refused;
  }

  const GeoRect& extent = parse.coverage.extent;
  if (!DedMeetsTheater(extent, theater)) {
    texts::ShowBox(messages, texts::kDedOutside, {mapFile});
    return ImportResult::Refused;
  }
  if (!DedCoversTheater(extent, theater)) texts::ShowBoxAboutFile(messages, texts::kDedNoCover, mapFile);

  services.progress.Begin(texts::kDedStage, Trunc((extent.east - extent.west) * (extent.north - extent.south)));
  services.progress.SetText(platform::ProgressField::Counter, "0");

  // Opened again for the elevations; a file gone meanwhile ends the build as a stop.
  if (!file.Open(mapFile)) return ImportResult::Stopped;
  switch (BuildDedGrid(file, parse, services, grid)) {
    case DedBuild::Built:
      coverage = std::move(parse.coverage);
      return ImportResult::Built;
    case DedBuild::Stopped: return ImportResult::Stopped;
    case DedBuild::OutOfMemory:
      texts::ShowBox(messages, texts::kOutOfMemory, {mapFile});
      return ImportResult::Refused;
    case DedBuild::ReadFailed:
      texts::ShowBox(messages, texts::kDedReadFailed, {mapFile});
      return ImportResult::Refused;
  }
  return ImportResult::Refused;
}

}  // namespace elevtool
