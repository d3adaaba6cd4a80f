/*
 * Turns PCX members of the texture archive into 256-byte thumbnails and remembers the outcome of
 * each lookup. Get answers known ids below 4096 itself and sends the rest to Find, which searches
 * the catalogue, reads and decodes the member if the record has no thumbnail yet, and notes the
 * result. The pixels belong to the record and the lookup tables hold bare pointers, so the
 * catalogue must not be rebuilt while a source is in use.
 */
#include "builder/thumbnail.h"

#include "builder/build_texts.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"

namespace builder {

namespace {
constexpr std::size_t kPcxHeaderBytes = 128;
constexpr std::uint8_t kRunMarker = 192;  // bytes above it start a run; 192 itself is a pixel
}  // namespace

std::size_t DecodeThumbnailPcx(std::span<const std::uint8_t> image, std::span<std::uint8_t> out) {
  if (image.size() < kPcxHeaderBytes) return 0;  // no header: nothing to decode
  const std::uint8_t* h = image.data();
  const int xmin = terrain::ReadI16LE(h + 4), ymin = terrain::ReadI16LE(h + 6);
  const int xmax = terrain::ReadI16LE(h + 8), ymax = terrain::ReadI16LE(h + 10);
  const int planes = static_cast<std::int8_t>(h[65]);
  const int bytesPerLine = terrain::ReadI16LE(h + 66);
  const int width = xmax - xmin + 1;
  const int height = ymax - ymin + 1;
  const int line = planes * bytesPerLine;
  // Rounds up to a multiple of 4: 6 becomes 6 + (4 - 2) = 8. A negative line goes towards zero, -6
  // to -4, and then adds no zeros.
  const int paddedLine = line % 4 == 0 ? line : (line > 0 ? line + (4 - line % 4) : line - line % 4);

  std::size_t in = kPcxHeaderBytes, stored = 0;
  auto store = [&](std::uint8_t value, int count) {
    for (int i = 0; i < count && stored < out.size(); ++i) out[stored++] = value;
  };
  for (int row = 0; row < height && stored < out.size(); ++row) {
    int x = 0;
    while (x < bytesPerLine) {
      if (in >= image.size()) return stored;  // truncated member: keep what was decoded
      std::uint8_t b = image[in++];
      if (b <= kRunMarker) {
        // x advances even when nothing is stored. With a width of 2, the pixels at x = 0, 1 and 2
        // are kept and the one at 3 is skipped.
        if (x <= width) store(b, 1);
        ++x;
        continue;
      }
      int count = b - kRunMarker;
      if (in >= image.size()) return stored;
      std::uint8_t value = image[in++];
      if (x <= width) store(value, count);
      x += count;
    }
    // x covers bytesPerLine once, not once per plane, so further planes come out as zeros.
    if (x < paddedLine) store(0, paddedLine - x);
  }
  return stored;
}

std::string ThumbnailMemberName(std::string_view name) {
  return platform::FormatText(kThumbnailMember, {name.empty() ? name : name.substr(1)});
}

const Thumbnail* ThumbnailSource::Find(std::uint32_t folded) {
  // Get has already tried the direct table, so only ids of 4096 or more can be found here, such as
  // 20000 folded to 7712.
  if (auto it = byId_.find(folded); it != byId_.end()) return it->second;
  const Thumbnail* result = nullptr;
  if (TextureRecord* record = catalogue_.FindTextureRecord(static_cast<std::int32_t>(folded))) {
    if (!record->thumbnail) {
      std::vector<std::uint8_t> member;
      if (archive_.ReadArchiveMember(ThumbnailMemberName(record->name), member)) {
        auto thumbnail = std::make_unique<Thumbnail>();
        // The decoder leaves bytes it does not reach alone, so a truncated member ends in zeros.
        thumbnail->fill(0);
        DecodeThumbnailPcx(member, *thumbnail);
        record->thumbnail = std::move(thumbnail);
        services_.CountTextureLoaded();
      }
    }
    result = record->thumbnail.get();
    if (result == nullptr) unread_.push_back(folded);
  } else {
    unknown_.push_back(folded);
  }
  // A missing member is not looked for again: the archive does not change during a run.
  if (folded < kDirectIds) {
    // nullptr is noted too, with directKnown_ telling it from an id not yet looked up, so an id
    // enters unread_ or unknown_ at most once.
    direct_[folded] = result;
    directKnown_[folded] = true;
  } else {
    byId_.emplace(folded, result);
  }
  return result;
}

bool ThumbnailSource::LoadThumbnail(std::uint32_t id, Thumbnail& out) {
  const Thumbnail* thumbnail = Get(id);
  if (thumbnail == nullptr) return false;
  out = *thumbnail;
  return true;
}

}  // namespace builder
