#include "tools/resource_art/clip_file.h"

#include <string_view>

namespace resource_art {

namespace {

constexpr std::uint32_t kHasIndex = 0x10;
constexpr std::uint32_t kKeyFrame = 0x10;

// Starts a chunk ("RIFF"/"LIST" with its form, or a plain one) and returns where its size
// goes; EndChunk fills it in and pads the chunk to an even length.
std::size_t BeginChunk(Bytes& out, std::string_view code, std::string_view form = {}) {
  PutCode(out, code);
  const std::size_t at = out.size();
  Put32(out, 0);
  if (!form.empty()) PutCode(out, form);
  return at;
}

void EndChunk(Bytes& out, std::size_t at) {
  Patch32(out, at, static_cast<std::uint32_t>(out.size() - at - 4));
  if (out.size() % 2 != 0) out.push_back(0);
}

}  // namespace

Bytes EncodeClip(const IndexedClip& clip) {
  const std::uint32_t width = static_cast<std::uint32_t>(clip.width);
  const std::uint32_t height = static_cast<std::uint32_t>(clip.height);
  const std::uint32_t stride = (width + 3) / 4 * 4;
  const std::uint32_t frameSize = stride * height;
  const std::uint32_t frameCount = static_cast<std::uint32_t>(clip.frames.size());
  const std::uint32_t framesPerSecondTimes1000 = 1000000000u / clip.microsecondsPerFrame;

  Bytes out;
  const std::size_t riff = BeginChunk(out, "RIFF", "AVI ");
  const std::size_t headers = BeginChunk(out, "LIST", "hdrl");
  const std::size_t main = BeginChunk(out, "avih");
  Put32(out, clip.microsecondsPerFrame);
  Put32(out, frameSize * 1000000u / clip.microsecondsPerFrame);  // bytes per second
  Put32(out, 0);
  Put32(out, kHasIndex);
  Put32(out, frameCount);
  Put32(out, 0);  // initial frames
  Put32(out, 1);  // streams
  Put32(out, frameSize);
  Put32(out, width);
  Put32(out, height);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  EndChunk(out, main);

  const std::size_t streamList = BeginChunk(out, "LIST", "strl");
  const std::size_t stream = BeginChunk(out, "strh");
  PutCode(out, "vids");
  PutCode(out, "DIB ");
  Put32(out, 0);     // flags
  Put16(out, 0);     // priority
  Put16(out, 0);     // language
  Put32(out, 0);     // initial frames
  Put32(out, 1000);  // scale: the rate is in thousandths of a frame per second
  Put32(out, framesPerSecondTimes1000);
  Put32(out, 0);  // start
  Put32(out, frameCount);
  Put32(out, frameSize);
  Put32(out, 0xFFFFFFFFu);  // default quality
  Put32(out, 0);            // sample size: frames vary
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  EndChunk(out, stream);
  const std::size_t format = BeginChunk(out, "strf");
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);  // bottom-up rows
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // uncompressed
  Put32(out, frameSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(clip.palette.size()));
  Put32(out, 0);
  for (const Rgba& colour : clip.palette) out.insert(out.end(), {colour.b, colour.g, colour.r, 0});
  EndChunk(out, format);
  EndChunk(out, streamList);
  EndChunk(out, headers);

  const std::size_t movie = BeginChunk(out, "LIST", "movi");
  const std::size_t movieCode = movie + 4;  // index offsets count from the "movi" code
  std::vector<std::uint32_t> offsets;
  for (const auto& frame : clip.frames) {
    offsets.push_back(static_cast<std::uint32_t>(out.size() - movieCode));
    const std::size_t chunk = BeginChunk(out, "00db");
    for (std::uint32_t y = height; y-- > 0;) {
      const auto row = frame.begin() + static_cast<std::ptrdiff_t>(y * width);
      out.insert(out.end(), row, row + width);
      out.insert(out.end(), stride - width, 0);
    }
    EndChunk(out, chunk);
  }
  EndChunk(out, movie);

  const std::size_t index = BeginChunk(out, "idx1");
  for (std::uint32_t offset : offsets) {
    PutCode(out, "00db");
    Put32(out, kKeyFrame);
    Put32(out, offset);
    Put32(out, frameSize);
  }
  EndChunk(out, index);
  EndChunk(out, riff);
  return out;
}

}  // namespace resource_art
