/*
 * Generates DED elevation files and BMP images from option structs, either in memory or on disk.
 * Both routes first check the options, then run the same emitter, EmitDed or EmitBmp, which passes
 * the header and then the pixel or elevation data to a Sink. The in-memory sink appends to a
 * vector and the file sink calls fwrite, so the two routes give the same bytes. The emitters do no
 * range checks of their own and stop at the first sink call that returns false. DedSample and
 * BmpPixel give callers the values the emitters write, for comparison with what a reader returns.
 */
#include "tools/elev/elev_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace elev_fixtures {
namespace {

constexpr std::uint32_t kSummaryOffset = 144;  // its low byte >= 0x80: read little-endian it is negative
constexpr std::size_t kTableOffset = 160;
// Ten 4-byte floats, matching the `fields` array in EmitDed.
constexpr std::size_t kRecordBytes = 40;

using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

void PutU32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
void PutU32LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
void PutU16BE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void PutU16LE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Reuses the integer writer on the float's bit pattern: 1.0f is stored as 3F 80 00 00.
void PutF32BE(std::uint8_t* p, float v) { PutU32BE(p, std::bit_cast<std::uint32_t>(v)); }

// Reports the first rule broken. `error` may be null and is left untouched on success. The limits
// also keep later arithmetic small: the largest Ramp sum before its modulo is under 300000.
bool CheckDedImpl(const DedOptions& o, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (o.latitudeCells < 1 || o.latitudeCells > 30 || o.longitudeCells < 1 || o.longitudeCells > 30)
    return fail("cells per direction must be 1 to 30");
  if (o.rows < 1 || o.rows > 20000 || o.columns < 1 || o.columns > 20000)
    return fail("rows and columns must be 1 to 20000");
  // Written as a negated comparison so that NaN, for which `>` is false, is refused too.
  if (!(o.cellDegrees > 0.0f) || o.cellDegrees > 20.0f) return fail("a cell must span more than 0 and at most 20 degrees");
  if (o.south < -90 || o.south > 90 || o.west < -360 || o.west > 360) return fail("the south-west corner is out of range");
  return true;
}

// Smooth hills as the sum of a west-east and a south-north profile, cut at sea level.
struct Relief {
  std::vector<float> across, down;
};
Relief ReliefFor(const DedOptions& o, int latCell, int lonCell) {
  // Seeds that are equal modulo 1000 give the same hills.
  double phase = (o.seed % 1000) * 0.37;
  Relief relief;
  relief.across.resize(static_cast<std::size_t>(o.columns));
  relief.down.resize(static_cast<std::size_t>(o.rows));
  for (int k = 0; k < o.columns; ++k) {
    // Counts posts over the whole area, with neighbouring cells sharing their edge: at 1201
    // columns, the last column of cell 0 and the first of cell 1 are both x = 1200 and get equal
    // heights. Rows below work the same way.
    double x = lonCell * (o.columns - 1) + k;
    relief.across[k] = static_cast<float>(420 * std::sin(x * 0.0041 + phase) + 160 * std::sin(x * 0.019 + 2 * phase));
  }
  for (int r = 0; r < o.rows; ++r) {
    double y = latCell * (o.rows - 1) + r;
    relief.down[r] = static_cast<float>(380 * std::sin(y * 0.0047 + 3 * phase) + 120 * std::sin(y * 0.023 + phase));
  }
  return relief;
}

// The sine amplitudes add up to 1080, so the sum stays between -930 and 1230 and fits 16 bits.
// Negative heights become 0 and fractions are dropped.
std::int16_t ReliefValue(const Relief& relief, int column, int row) {
  float v = 150.0f + relief.across[column] + relief.down[row];
  return static_cast<std::int16_t>(v > 0 ? v : 0);
}

bool EmitDed(const DedOptions& o, const Sink& sink) {
  // This one list fixes both the record order and the order of the data blocks, which have to
  // match because the records written here hold no data offset.
  std::vector<std::pair<int, int>> cells = DedCellOrder(o);
  std::vector<std::uint8_t> head(kTableOffset + kRecordBytes * cells.size(), 0);
  // Only this word changes its byte order; the rest of the file stays big-endian.
  if (o.littleEndianOffset)
    PutU32LE(head.data(), kSummaryOffset);
  else
    PutU32BE(head.data(), kSummaryOffset);
  const char* magic = o.lowerCaseMagic ? "ssys" : "SSYS";
  std::copy(magic, magic + 4, head.begin() + 4);
  PutU32BE(head.data() + kSummaryOffset, static_cast<std::uint32_t>(cells.size()));
  PutU16BE(head.data() + kSummaryOffset + 4, 0);
  // Fixed bounds, not measured ones: Ramp gives 0 to 8999 and Relief 0 to 1230.
  PutU16BE(head.data() + kSummaryOffset + 6, 9000);
  for (std::size_t h = 0; h < cells.size(); ++h) {
    std::uint8_t* p = head.data() + kTableOffset + h * kRecordBytes;
    // With south 34 and one-degree cells, latitude index 1 gives a record from 35 to 36.
    float south = static_cast<float>(o.south) + static_cast<float>(cells[h].first) * o.cellDegrees;
    float west = static_cast<float>(o.west) + static_cast<float>(cells[h].second) * o.cellDegrees;
    float fields[10] = {south, south + o.cellDegrees, west, west + o.cellDegrees, 0, 0,
                        static_cast<float>(o.rows), static_cast<float>(o.columns), 0, 0};
    for (int i = 0; i < 10; ++i) PutF32BE(p + 4 * i, fields[i]);
  }
  if (!sink(head.data(), head.size())) return false;

  // One buffer serves the cells in turn, so memory use stays at one cell (2884802 bytes at 1201 x
  // 1201) however many are written.
  std::vector<std::uint8_t> cell(static_cast<std::size_t>(o.rows) * o.columns * 2);
  for (const auto& [lat, lon] : cells) {
    Relief relief;
    // Built once per cell, because DedSample would rebuild both profiles for each post.
    if (o.pattern == DedPattern::Relief) relief = ReliefFor(o, lat, lon);
    std::uint8_t* p = cell.data();
    // Columns are the outer loop: row r of column k lands at byte 2 * (k * rows + r).
    for (int k = 0; k < o.columns; ++k) {
      for (int r = 0; r < o.rows; ++r, p += 2) {
        std::int16_t v = o.pattern == DedPattern::Relief ? ReliefValue(relief, k, r) : DedSample(o, lat, lon, k, r);
        PutU16BE(p, static_cast<std::uint16_t>(v));
      }
    }
    if (!sink(cell.data(), cell.size())) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Creates or truncates the file and runs `emit` with a sink that writes to it. After a failed
// write the partial file remains on disk.
bool WriteWith(const std::string& path, std::string* error,
               const std::function<bool(const Sink&)>& emit) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    if (error) *error = path + ": cannot be created";
    return false;
  }
  bool ok = emit([&](const std::uint8_t* data, std::size_t size) {
    return std::fwrite(data, 1, size, file.get()) == size;
  });
  // Buffered data may reach the disk only at this point, so the close result counts as well. The
  // close stands first in the expression so that it runs even when `ok` is already false, and
  // release() keeps the deleter from closing twice.
  ok = (std::fclose(file.release()) == 0) && ok;
  if (!ok && error) *error = path + ": write failed";
  return ok;
}

bool CheckBmpImpl(const BmpOptions& o, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (o.width < 1 || o.width > 32768 || o.height < 1 || o.height > 32768) return fail("width and height must be 1 to 32768");
  if (o.bitsPerPixel != 8 && o.bitsPerPixel != 24 && o.bitsPerPixel != 32) return fail("bits per pixel must be 8, 24 or 32");
  if (o.infoHeaderSize != 40 && o.infoHeaderSize != 12) return fail("the information header is 40 or 12 bytes");
  // The core header stores height as an unsigned 16-bit number, which leaves no sign to mark
  // top-down rows.
  if (o.infoHeaderSize == 12 && (o.width > 65535 || o.topDown)) return fail("the core header has no room for that image");
  return true;
}

bool EmitBmp(const BmpOptions& o, const Sink& sink) {
  const int bytesPerPixel = o.bitsPerPixel / 8;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored as
  // 12.
  const std::size_t rowBytes = (static_cast<std::size_t>(o.width) * bytesPerPixel + 3) / 4 * 4;
  // For 8-bit images a colorsUsed of 0 stands for a full table of 256 entries; at the other depths
  // it means no table.
  const std::size_t paletteEntries = o.bitsPerPixel == 8 ? (o.colorsUsed != 0 ? o.colorsUsed : 256) : o.colorsUsed;
  const std::size_t paletteBytes = paletteEntries * (o.infoHeaderSize == 12 ? 3 : 4);
  // Also the offset of the pixels when a file header is present: 14 + 40 = 54 for a plain 24-bit
  // image, 1078 for 8 bits with 256 entries.
  const std::size_t headerBytes = (o.fileHeader ? 14 : 0) + static_cast<std::size_t>(o.infoHeaderSize) + paletteBytes;
  const std::size_t total = headerBytes + rowBytes * static_cast<std::size_t>(o.height);

  std::vector<std::uint8_t> head(headerBytes, 0);
  std::uint8_t* p = head.data();
  if (o.fileHeader) {
    p[0] = 'B';
    p[1] = 'M';
    PutU32LE(p + 2, static_cast<std::uint32_t>(total));
    PutU32LE(p + 10, static_cast<std::uint32_t>(headerBytes));
    p += 14;
  }
  if (o.infoHeaderSize == 40) {
    PutU32LE(p, 40);
    PutU32LE(p + 4, static_cast<std::uint32_t>(o.width));
    // A negative height marks top-down rows; -2 is stored as FE FF FF FF.
    PutU32LE(p + 8, static_cast<std::uint32_t>(o.topDown ? -o.height : o.height));
    PutU16LE(p + 12, 1);
    PutU16LE(p + 14, static_cast<std::uint16_t>(o.bitsPerPixel));
    PutU32LE(p + 16, o.compression);
    PutU32LE(p + 20, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(o.height)));
    PutU32LE(p + 24, 2835);
    PutU32LE(p + 28, 2835);
    PutU32LE(p + 32, o.colorsUsed);
    p += 40;
  } else {
    PutU32LE(p, 12);
    PutU16LE(p + 4, static_cast<std::uint16_t>(o.width));
    PutU16LE(p + 6, static_cast<std::uint16_t>(o.height));
    PutU16LE(p + 8, 1);
    PutU16LE(p + 10, static_cast<std::uint16_t>(o.bitsPerPixel));
    p += 12;
  }
  for (std::size_t i = 0; i < paletteEntries; ++i) {
    auto grey = static_cast<std::uint8_t>(i);
    p[0] = p[1] = p[2] = grey;
    p += o.infoHeaderSize == 12 ? 3 : 4;
  }
  if (!sink(head.data(), head.size())) return false;

  // The pixel loop does not touch the padding, which therefore keeps these zeros in each row.
  std::vector<std::uint8_t> row(rowBytes, 0);
  for (int stored = 0; stored < o.height; ++stored) {
    // BmpPixel counts y from the bottom, so a top-down file starts with y = height - 1 and shows
    // the same picture as a bottom-up one.
    int y = o.topDown ? o.height - 1 - stored : stored;
    for (int x = 0; x < o.width; ++x) {
      auto [b, g, r] = BmpPixel(o, x, y);
      std::uint8_t* q = row.data() + static_cast<std::size_t>(x) * bytesPerPixel;
      if (bytesPerPixel == 1) {
        // The channels are added as int, so the sum cannot wrap: 10, 20 and 31 give 61 / 3 = 20.
        q[0] = static_cast<std::uint8_t>((b + g + r) / 3);
      } else {
        q[0] = b;
        q[1] = g;
        q[2] = r;
        if (bytesPerPixel == 4) q[3] = 0;
      }
    }
    if (!sink(row.data(), row.size())) return false;
  }
  return true;
}

}  // namespace

// For Relief each call computes the whole profiles of the cell, which suits single lookups; column
// and row must lie within the options' sizes. missingCells is not consulted.
std::int16_t DedSample(const DedOptions& o, int latCell, int lonCell, int column, int row) {
  switch (o.pattern) {
    case DedPattern::Constant: return o.constant;
    case DedPattern::Relief: return ReliefValue(ReliefFor(o, latCell, lonCell), column, row);
    case DedPattern::Ramp: break;
  }
  // With seed 1, cell (1, 1) starts at 1009 + 2003 + 1 = 3013 and its next column at 3020. Values
  // can repeat, as three columns and seven rows both add 21. The modulo keeps the result within 16
  // bits.
  long v = (static_cast<long>(column) * 7 + static_cast<long>(row) * 3 + latCell * 1009L + lonCell * 2003L +
            static_cast<long>(o.seed % 1000)) % 9000;
  return static_cast<std::int16_t>(v);
}

bool ValidDedOptions(const DedOptions& options, std::string* error) { return CheckDedImpl(options, error); }
bool ValidBmpOptions(const BmpOptions& options, std::string* error) { return CheckBmpImpl(options, error); }

// Lists cells west to east within each latitude band, bands south to north. Missing entries that
// are repeated or outside the grid change nothing.
std::vector<std::pair<int, int>> DedCellOrder(const DedOptions& o) {
  std::vector<std::pair<int, int>> cells;
  for (int lat = 0; lat < o.latitudeCells; ++lat)
    for (int lon = 0; lon < o.longitudeCells; ++lon)
      if (std::find(o.missingCells.begin(), o.missingCells.end(), std::make_pair(lat, lon)) == o.missingCells.end())
        cells.emplace_back(lat, lon);
  // Reversal comes after the missing cells are dropped, so a 2 x 3 grid without (1, 2) starts with
  // (1, 1).
  if (o.fileOrderReversed) std::reverse(cells.begin(), cells.end());
  return cells;
}

std::vector<std::uint8_t> MakeDedBytes(const DedOptions& options) {
  std::vector<std::uint8_t> bytes;
  // An empty result can only mean refused options, since even a file without cells has its
  // 160-byte head.
  if (!ValidDedOptions(options, nullptr)) return bytes;
  EmitDed(options, [&](const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  });
  return bytes;
}

bool WriteDed(const DedOptions& options, const std::string& path, std::string* error) {
  // Checked before the file is opened, so refused options leave an existing file at `path` intact.
  if (!ValidDedOptions(options, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return WriteWith(path, error, [&](const Sink& sink) { return EmitDed(options, sink); });
}

std::array<std::uint8_t, 3> BmpPixel(const BmpOptions& o, int x, int y) {
  if (o.pattern == BmpPattern::Constant) return o.constant;
  // Each channel wraps at 256 on its own; pixel (1, 2) is blue 5, green 11, red 29.
  return {static_cast<std::uint8_t>((x * 3 + y) & 255), static_cast<std::uint8_t>((x + 5 * y) & 255),
          static_cast<std::uint8_t>((7 * x + 11 * y) & 255)};
}

std::vector<std::uint8_t> MakeBmpBytes(const BmpOptions& options) {
  std::vector<std::uint8_t> bytes;
  if (!ValidBmpOptions(options, nullptr)) return bytes;
  EmitBmp(options, [&](const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  });
  return bytes;
}

bool WriteBmp(const BmpOptions& options, const std::string& path, std::string* error) {
  if (!ValidBmpOptions(options, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return WriteWith(path, error, [&](const Sink& sink) { return EmitBmp(options, sink); });
}

}  // namespace elev_fixtures
