#include "elevtool/bmp_import.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <string>

#include "elevtool/elevtool_texts.h"
#include "platform/file.h"
#include "platform/last_error_report.h"
#include "platform/mapped_file.h"
#include "platform/output_file.h"
#include "terrain/byte_order.h"

namespace elevtool {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// 1/768: a pixel sum of 768 would be maxElevation.
constexpr float kSumScale = 0.0013020834f;
constexpr int kPreviewStep = 5;

int PixelSum(const std::uint8_t* pixel) { return pixel[0] + pixel[1] + pixel[2]; }

// Elevations beyond int16 keep the nearest value the grid can hold.
std::int16_t ToElevation(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(value);  // truncates toward zero
}

int ProgressValue(std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, INT_MAX)); }

// The line under the refusal box that says what is wrong with a 24-bit image; none for an
// image that is not one, whose box says it all.
std::string RefusalLine(const BmpRefusal& refusal) {
  const std::string width = std::to_string(refusal.width), height = std::to_string(refusal.height);
  switch (refusal.fault) {
    case BmpFault::None:
    case BmpFault::NotTwentyFourBit: return {};
    case BmpFault::Compressed: return std::string(texts::kBmpCompressedLine);
    case BmpFault::TopDown: return std::string(texts::kBmpTopDownLine);
    case BmpFault::NoPixels: return platform::FormatText(texts::kBmpNoPixelsLine, {width, height});
    case BmpFault::Truncated: return platform::FormatText(texts::kBmpTruncatedLine, {width, height});
    case BmpFault::OutOfMemory: return platform::FormatText(texts::kBmpOutOfMemoryLine, {width, height});
  }
  return {};
}

}  // namespace

std::optional<BmpImage> DecodeBmp(std::span<const std::uint8_t> bytes, BmpRefusal* why) {
  BmpRefusal unused;
  BmpRefusal& refusal = why != nullptr ? *why : unused;
  refusal = {};
  auto refuse = [&](BmpFault fault) {
    refusal.fault = fault;
    return std::nullopt;
  };
  const std::uint64_t size = bytes.size();
  const std::size_t info = (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') ? kFileHeaderBytes : 0;
  if (size < info + kInfoHeaderBytes) return refuse(BmpFault::NotTwentyFourBit);
  const std::uint8_t* h = bytes.data() + info;
  // 12-byte and other forms.
  if (terrain::ReadU32LE(h) != kInfoHeaderBytes) return refuse(BmpFault::NotTwentyFourBit);
  const std::int32_t width = terrain::ReadI32LE(h + 4);
  const std::int32_t height = terrain::ReadI32LE(h + 8);
  const std::uint16_t bits = terrain::ReadU16LE(h + 14);
  const std::uint32_t compression = terrain::ReadU32LE(h + 16);
  const std::uint32_t coloursUsed = terrain::ReadU32LE(h + 32);
  std::uint32_t palette = coloursUsed;
  if (palette == 0) palette = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  if (palette != 0 || bits != 24) return refuse(BmpFault::NotTwentyFourBit);
  refusal.width = width;
  refusal.height = height;
  // Compressed data would be read as pixels.
  if (compression != 0) return refuse(BmpFault::Compressed);
  // Negative heights are images stored top row first; the walk reads bottom-up only.
  if (width > 0 && height < 0) return refuse(BmpFault::TopDown);
  if (width <= 0 || height <= 0) return refuse(BmpFault::NoPixels);

  const std::uint64_t packedRow = static_cast<std::uint64_t>(width) * 3;
  const std::uint64_t storedRow = (packedRow + 3) / 4 * 4;
  const std::uint64_t start = info + kInfoHeaderBytes;
  // Every pixel must lie in the data; the last row's padding need not.
  if (start + (static_cast<std::uint64_t>(height) - 1) * storedRow + packedRow > size)
    return refuse(BmpFault::Truncated);

  BmpImage image;
  image.width = width;
  image.height = height;
  try {
    image.pixels.resize(static_cast<std::size_t>(packedRow * static_cast<std::uint64_t>(height)));
  } catch (const std::bad_alloc&) {
    return refuse(BmpFault::OutOfMemory);
  }
  for (std::int32_t y = 0; y < height; ++y)
    std::copy_n(bytes.data() + start + static_cast<std::uint64_t>(y) * storedRow, packedRow,
                image.pixels.data() + static_cast<std::uint64_t>(y) * packedRow);
  return image;
}

bool ResamplingFits(const BmpImage& image, std::int32_t levelPosts) {
  if (levelPosts <= 0) return false;
  const std::int64_t r = image.height / levelPosts;
  return r >= 1 && static_cast<std::int64_t>(image.width) == r * levelPosts;
}

ElevationGrid ResampleBmp(const BmpImage& image, std::int32_t maxElevation, std::int32_t levelPosts,
                          platform::Progress& progress) {
  const std::int32_t X = levelPosts, Y = levelPosts;
  const std::int64_t W = image.width;
  const std::int64_t last = W * image.height - 1;  // index of the last stored pixel
  const float s = static_cast<float>(maxElevation) * kSumScale;
  const std::int32_t r = image.height / X;
  const std::uint8_t* pixels = image.pixels.data();
  auto sumAt = [&](std::int64_t index) { return PixelSum(pixels + index * 3); };

  ElevationGrid grid = ElevationGrid::Zeroed(Y, X);
  std::int64_t sample = 0;  // the sample pointer, in pixels from the bottom-left one
  for (std::int32_t i = 0; i < Y; ++i) {
    std::int16_t* row = grid.values.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(X);
    for (std::int32_t j = 0; j < X; ++j) {
      float value = 0;
      if (r <= 1) {
        value = static_cast<float>(sumAt(sample)) * s;
      } else {
        // Positions of the (2r - 1)^2 window that count: grid index plus offset strictly
        // inside the grid's border.
        const std::int32_t dxLow = std::max(1 - r, 1 - j), dxHigh = std::min(r - 1, X - 2 - j);
        const std::int32_t dyLow = std::max(1 - r, 1 - i), dyHigh = std::min(r - 1, Y - 2 - i);
        std::int64_t sum = 0;
        std::int64_t count = 0;
        for (std::int32_t dy = dyLow; dy <= dyHigh; ++dy) {
          for (std::int32_t dx = dxLow; dx <= dxHigh; ++dx) {
            std::int64_t offset = dy * W + dx;
            std::int64_t at = offset < 0 ? sample : std::min(sample + offset, last);
            sum += sumAt(at);
            ++count;
          }
        }
        // The average in single precision, then scaled.
        if (count > 0) value = static_cast<float>(sum) / static_cast<float>(count) * s;
      }
      row[j] = ToElevation(value);
      sample += r;
    }
    sample += static_cast<std::int64_t>(r - 1) * W;
    const int shown = ProgressValue(static_cast<std::int64_t>(i) * X);
    progress.SetText(platform::ProgressField::Counter, std::to_string(shown));
    progress.SetPosition(shown);
    if (progress.CancelRequested()) break;
  }
  return grid;
}

bool WritePreview(const ElevationGrid& grid, const std::string& path) {
  platform::OutputFile out;
  if (!out.Create(path)) return false;
  std::vector<std::uint8_t> line;
  bool ok = true;
  for (std::int32_t row = 0; row < grid.rows && ok; row += kPreviewStep) {
    line.clear();
    for (std::int32_t column = 0; column < grid.columns; column += kPreviewStep) {
      std::uint8_t value[2];
      terrain::WriteI16LE(value, grid.At(row, column));
      line.insert(line.end(), value, value + 2);
    }
    ok = out.Write(line.data(), line.size());
  }
  if (out.Close() && ok) return true;
  // A cut preview would pass for the whole grid: none is left instead.
  const int error = errno;
  platform::RemoveFile(path);
  errno = error;
  return false;
}

ImportResult ImportBmp(const std::string& mapFile, std::int32_t maxElevation, const GeoRect& theater, int level,
                       std::int32_t levelPosts, const std::string& previewPath, const ImportServices& services,
                       CoverageSet& coverage, ElevationGrid& grid) {
  std::optional<BmpImage> image;
  BmpRefusal refusal;
  int mapError = 0;
  {
    platform::MappedFile file;
    if (file.Map(mapFile, platform::MapMode::ReadOnly)) {
      image = DecodeBmp(std::span<const std::uint8_t>(file.At(0), file.Size()), &refusal);
    } else {
      mapError = errno;
    }
  }
  if (!image) {
    // An empty file or a device (EINVAL) is simply no bitmap; any other reason is told.
    std::string line;
    if (mapError != 0 && mapError != EINVAL) line = platform::SystemErrorText(mapError);
    if (mapError == 0) line = RefusalLine(refusal);
    if (line.empty()) {
      texts::ShowBox(services.messages, texts::kNotBmp, {mapFile});
    } else {
      texts::ShowBoxWithLine(services.messages, texts::kNotBmp, line, {mapFile});
    }
    return ImportResult::Refused;
  }
  // An image the walk cannot sample (smaller than the level, or not a whole multiple of
  // it) would be read outside its pixels or sheared: refused like any other, saying the
  // sizes that would fit.
  if (!ResamplingFits(*image, levelPosts)) {
    const std::string posts = std::to_string(levelPosts);
    texts::ShowBoxWithLine(services.messages, texts::kNotBmp,
                           platform::FormatText(texts::kBmpSizeLine,
                                                {std::to_string(image->width), std::to_string(image->height),
                                                 std::to_string(level), posts, std::to_string(levelPosts - 1)}),
                           {mapFile});
    return ImportResult::Refused;
  }

  coverage = CoverageSet::Single(theater, static_cast<float>(image->height), static_cast<float>(image->width));
  services.progress.Begin(texts::kBmpStage,
                          ProgressValue(static_cast<std::int64_t>(image->height) * image->height));
  services.progress.SetText(platform::ProgressField::Counter, "0");

  try {
    grid = ResampleBmp(*image, maxElevation, levelPosts, services.progress);
  } catch (const std::bad_alloc&) {
    grid.Release();
    texts::ShowBox(services.messages, texts::kOutOfMemory, {mapFile});
    return ImportResult::Refused;
  }
  image.reset();
  if (services.progress.CancelRequested()) {
    grid.Release();
    return ImportResult::Stopped;
  }
  coverage.records[0].rows = static_cast<float>(levelPosts);
  coverage.records[0].columns = static_cast<float>(levelPosts);
  WritePreview(grid, previewPath);  // optional: without a preview the import still goes on
  return ImportResult::Built;
}

}  // namespace elevtool
