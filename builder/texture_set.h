#pragma once
// The theater's texture description (texture/texture.bin), the catalogue of texture
// records searched by tile id, and the texture archive (texture/texture.zip) whose members
// hold the thumbnails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace builder {

/// A tile of a texture set. Its area and path records are consumed when the file is read
/// but not kept: nothing in the builder uses them.
struct TextureTile {
  std::string name;             ///< the bytes before the first NUL of the 20-byte field
  std::int32_t areaCount = 0;
  std::int32_t pathCount = 0;
  std::int32_t tileId = 0;      ///< setIndex x 16 + position in the set
  std::uint8_t terrainType = 0; ///< copy of the set's
};

struct TileSet {
  std::uint8_t terrainType = 0;
  std::int32_t tileCount = 0;
  std::int32_t setIndex = 0;
  std::vector<TextureTile> tiles;
};

/// Contents of texture.bin. Empty (totalTiles 0) until a file was read.
struct TextureSet {
  std::int32_t totalTiles = 0;
  std::int32_t setCount = 0;
  std::vector<TileSet> sets;
};

/// Reads texture.bin at `path` into `set`. False when the file cannot be opened (then
/// `set` is unchanged), ends inside a record, or holds a negative or impossible count
/// (then `set` is left empty). `why`, when given, receives a short reason.
bool ReadTextureSet(const std::string& path, TextureSet& set, std::string* why = nullptr);
/// The same over bytes already in memory.
bool ParseTextureSet(std::span<const std::uint8_t> bytes, TextureSet& set, std::string* why = nullptr);

/// The thumbnail of a texture: 16 rows of 16 palette indices.
using Thumbnail = std::array<std::uint8_t, 256>;

/// One catalogue entry. The thumbnail is absent until it is first needed.
struct TextureRecord {
  std::int32_t tileId = 0;
  std::string name;
  std::unique_ptr<Thumbnail> thumbnail;
};

/// A row of the built-in catalogue.
struct DefaultTextureRow {
  std::int32_t tileId;
  const char* name;
};

/// The built-in catalogue used when texture.bin declares no tiles: 1051 rows, ids 0 to 1749.
std::span<const DefaultTextureRow> DefaultTextureCatalogue();

/// Texture records in insertion order, searched linearly by tile id.
class TextureCatalogue {
 public:
  /// A new catalogue holds the default rows.
  TextureCatalogue();
  /// Discards every record (with its thumbnail) and refills: one record per tile of `set`
  /// in file order when its totalTiles is above 0, else the default rows.
  void RebuildCatalogue(const TextureSet& set);
  /// The first record whose tile id equals `tileId`, or nullptr.
  TextureRecord* FindTextureRecord(std::int32_t tileId);
  std::size_t Size() const { return records_.size(); }
  const std::vector<TextureRecord>& Records() const { return records_; }

 private:
  std::vector<TextureRecord> records_;
};

/// At most one open texture.zip.
class TextureArchive {
 public:
  TextureArchive() = default;
  ~TextureArchive() { Close(); }
  TextureArchive(const TextureArchive&) = delete;
  TextureArchive& operator=(const TextureArchive&) = delete;

  /// Closes any open archive, then opens `path`. True when an archive is open afterwards.
  bool OpenArchive(const std::string& path);
  /// Reads the whole member `name` (found without regard to letter case) into `data`.
  /// False, with `data` empty, when no archive is open or the member is missing or
  /// unreadable; the archive stays usable.
  bool ReadArchiveMember(std::string_view name, std::vector<std::uint8_t>& data);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;  // minizip unzFile
};

}  // namespace builder
