#pragma once
// Texture thumbnails: 16 x 16 palette images decoded from the PCX members of texture.zip,
// found through the catalogue and kept in its records for the rest of the run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "builder/build_services.h"
#include "builder/texture_set.h"

namespace builder {

/// Decodes a run-length PCX image into `out`, row after row with no stride of its own:
/// per row the bytes-per-line pixels (a byte of 192 or less is one literal, a larger one
/// repeats the next byte b - 192 times; pixels past the width are skipped), then zeros up
/// to the line padded to a multiple of 4. Bytes that would fall past `out` are dropped and
/// decoding stops at the end of `image`, so an oversized or truncated image comes out cut
/// to what fits; bytes of `out` not reached keep their value. Returns the bytes stored.
std::size_t DecodeThumbnailPcx(std::span<const std::uint8_t> image, std::span<std::uint8_t> out);

/// A texture id as the catalogue knows it: ids above 8191 lose 8192, then ids of 4096
/// or more lose 4096 (the offsets of the refined levels).
constexpr std::uint32_t FoldTextureId(std::uint32_t id) {
  if (id > 8191) id -= 8192;
  if (id >= 4096) id -= 4096;
  return id;
}

/// The thumbnails of one run. Not thread-safe: used by the thread that assigns far tiles;
/// the thumbnails it hands out stay valid and unchanged while the catalogue lives.
class ThumbnailSource {
 public:
  ThumbnailSource(TextureCatalogue& catalogue, TextureArchive& archive, BuildServices& services)
      : catalogue_(catalogue), archive_(archive), services_(services) {}

  /// The thumbnail of texture id `id`, or nullptr when the id has no record or its member
  /// "T" + name-without-first-character is missing or unreadable. A thumbnail decoded for
  /// the first time counts in "Textures: %d".
  const Thumbnail* Get(std::uint32_t id) {
    const std::uint32_t folded = FoldTextureId(id);
    if (folded < kDirectIds && directKnown_[folded]) return direct_[folded];
    return Find(folded);
  }
  /// Copies the thumbnail of `id` to `out`; false (out untouched) when there is none.
  bool LoadThumbnail(std::uint32_t id, Thumbnail& out);

  /// Folded ids looked up so far whose record's member could not be read, in the order met.
  const std::vector<std::uint32_t>& UnreadIds() const { return unread_; }
  /// Folded ids looked up so far that have no record, in the order met.
  const std::vector<std::uint32_t>& UnknownIds() const { return unknown_; }

 private:
  const Thumbnail* Find(std::uint32_t folded);

  TextureCatalogue& catalogue_;
  TextureArchive& archive_;
  BuildServices& services_;
  // Folded id -> thumbnail or none, once looked up; ids below 4096 (all the catalogue's)
  // directly, others in a map.
  static constexpr std::uint32_t kDirectIds = 4096;
  std::vector<const Thumbnail*> direct_ = std::vector<const Thumbnail*>(kDirectIds, nullptr);
  std::vector<bool> directKnown_ = std::vector<bool>(kDirectIds, false);
  std::unordered_map<std::uint32_t, const Thumbnail*> byId_;
  std::vector<std::uint32_t> unread_;
  std::vector<std::uint32_t> unknown_;
};

/// The thumbnail member of a texture named `name`: "T" and the name without its first character.
std::string ThumbnailMemberName(std::string_view name);

}  // namespace builder
