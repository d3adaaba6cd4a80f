#include "builder/texture_set.h"

#include <unzip.h>

#include <cstdio>

#include <algorithm>
#include <new>
#include <string>

#include "platform/file.h"
#include "platform/fs_path.h"
#include "terrain/byte_order.h"

namespace builder {

namespace {

#ifdef _WIN32
/// Opens the archive for minizip through the C library's buffered streams by its wide
/// name: minizip's own open takes the name in the ANSI code page, and it reads the
/// directory about a kilobyte at a time, each read a system call without a buffer.
voidpf ZCALLBACK OpenArchiveWide(voidpf, const void* name, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::FILE* file = ::_wfopen(static_cast<const wchar_t*>(name), L"rb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  return file;
}
#endif

constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kAreaBytes = 16;  // four 32-bit fields
constexpr std::size_t kPathBytes = 24;  // six 32-bit fields
constexpr std::size_t kSetHeadBytes = 5;
constexpr std::size_t kTileHeadBytes = kNameBytes + 8;
// Archive members are read in pieces of this size into a buffer that starts with room for
// at most kMemberReserve bytes.
constexpr std::size_t kMemberPiece = 16 * 1024;
constexpr std::size_t kMemberReserve = 1 << 20;

// Sequential reads over the file's bytes; every read either gets all it asks for or fails.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Left() const { return bytes_.size() - at_; }
  bool ReadI32(std::int32_t& out) {
    if (Left() < 4) return false;
    out = terrain::ReadI32LE(bytes_.data() + at_);
    at_ += 4;
    return true;
  }
  bool ReadU8(std::uint8_t& out) {
    if (Left() < 1) return false;
    out = bytes_[at_++];
    return true;
  }
  const std::uint8_t* Take(std::size_t n) {
    if (Left() < n) return nullptr;
    const std::uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Records of `count` x `size` bytes must all lie in what is left of the file; a count
// beyond that could never be read, so it fails before anything is allocated for it.
bool Fits(const Cursor& in, std::int64_t count, std::size_t size) {
  return count >= 0 && static_cast<std::uint64_t>(count) * size <= in.Left();
}

bool ReadTile(Cursor& in, TextureTile& tile, std::string* why, const std::string& where) {
  const std::uint8_t* name = in.Take(kNameBytes);
  if (name == nullptr) return Fail(why, "ends inside the name of " + where);
  std::size_t length = 0;
  while (length < kNameBytes && name[length] != 0) ++length;
  tile.name.assign(reinterpret_cast<const char*>(name), length);
  if (!in.ReadI32(tile.areaCount) || !in.ReadI32(tile.pathCount))
    return Fail(why, "ends inside the counts of " + where);
  if (tile.areaCount < 0 || tile.pathCount < 0) return Fail(why, "negative record count in " + where);
  if (!Fits(in, tile.areaCount, kAreaBytes) || !in.Take(static_cast<std::size_t>(tile.areaCount) * kAreaBytes))
    return Fail(why, "ends inside the area records of " + where);
  if (!Fits(in, tile.pathCount, kPathBytes) || !in.Take(static_cast<std::size_t>(tile.pathCount) * kPathBytes))
    return Fail(why, "ends inside the path records of " + where);
  return true;
}

bool ReadSet(Cursor& in, TileSet& set, std::string* why) {
  std::string where = "set " + std::to_string(set.setIndex);
  if (!in.ReadI32(set.tileCount) || !in.ReadU8(set.terrainType)) return Fail(why, "ends inside the head of " + where);
  if (set.tileCount < 0) return Fail(why, "negative tile count in " + where);
  if (!Fits(in, set.tileCount, kTileHeadBytes)) return Fail(why, "ends inside the tiles of " + where);
  set.tiles.resize(static_cast<std::size_t>(set.tileCount));
  for (std::int32_t p = 0; p < set.tileCount; ++p) {
    TextureTile& tile = set.tiles[static_cast<std::size_t>(p)];
    // Ids follow from the order alone; a set of more than 16 tiles runs into the next set's ids.
    tile.tileId = static_cast<std::int32_t>(static_cast<std::uint32_t>(set.setIndex) * 16u + static_cast<std::uint32_t>(p));
    tile.terrainType = set.terrainType;
    if (!ReadTile(in, tile, why, "tile " + std::to_string(p) + " of " + where)) return false;
  }
  return true;
}

}  // namespace

bool ParseTextureSet(std::span<const std::uint8_t> bytes, TextureSet& set, std::string* why) {
  set = TextureSet{};
  TextureSet read;
  Cursor in(bytes);
  if (!in.ReadI32(read.setCount) || !in.ReadI32(read.totalTiles)) return Fail(why, "ends inside the file head");
  if (read.setCount < 0) return Fail(why, "negative set count");
  if (!Fits(in, read.setCount, kSetHeadBytes)) return Fail(why, "ends before all its sets");
  read.sets.resize(static_cast<std::size_t>(read.setCount));
  for (std::int32_t s = 0; s < read.setCount; ++s) {
    read.sets[static_cast<std::size_t>(s)].setIndex = s;
    if (!ReadSet(in, read.sets[static_cast<std::size_t>(s)], why)) return false;
  }
  set = std::move(read);
  return true;
}

bool ReadTextureSet(const std::string& path, TextureSet& set, std::string* why) {
  platform::File file;
  if (!file.OpenRead(path)) return Fail(why, "cannot be opened");
  std::vector<std::uint8_t> bytes;
  if (!file.ReadToEnd(bytes)) {
    set = TextureSet{};
    return Fail(why, "cannot be read");
  }
  return ParseTextureSet(bytes, set, why);
}

TextureCatalogue::TextureCatalogue() { RebuildCatalogue(TextureSet{}); }

void TextureCatalogue::RebuildCatalogue(const TextureSet& set) {
  records_.clear();
  if (set.totalTiles > 0) {
    for (const TileSet& tileSet : set.sets)
      for (const TextureTile& tile : tileSet.tiles) records_.push_back({tile.tileId, tile.name, nullptr});
    return;
  }
  for (const DefaultTextureRow& row : DefaultTextureCatalogue()) records_.push_back({row.tileId, row.name, nullptr});
}

TextureRecord* TextureCatalogue::FindTextureRecord(std::int32_t tileId) {
  for (TextureRecord& record : records_)
    if (record.tileId == tileId) return &record;
  return nullptr;
}

bool TextureArchive::OpenArchive(const std::string& path) {
  Close();
#ifdef _WIN32
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  functions.zopen64_file = OpenArchiveWide;
  const std::wstring wide = platform::FsPath(path).wstring();
  handle_ = unzOpen2_64(wide.c_str(), &functions);
#else
  handle_ = unzOpen(path.c_str());
#endif
  return handle_ != nullptr;
}

void TextureArchive::Close() {
  if (handle_ != nullptr) unzClose(static_cast<unzFile>(handle_));
  handle_ = nullptr;
}

bool TextureArchive::ReadArchiveMember(std::string_view name, std::vector<std::uint8_t>& data) {
  data.clear();
  if (handle_ == nullptr) return false;
  auto zip = static_cast<unzFile>(handle_);
  std::string wanted(name);
  constexpr int kIgnoreCase = 2;
  if (unzLocateFile(zip, wanted.c_str(), kIgnoreCase) != UNZ_OK) return false;
  unz_file_info info;
  char storedName[256];
  if (unzGetCurrentFileInfo(zip, &info, storedName, sizeof storedName, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  // The stored size is only the archive's claim: the buffer grows with the bytes that
  // arrive, so a header claiming gigabytes for a few bytes costs nothing, and a member
  // whose data ends short of the claim is unreadable.
  bool ok = true;
  try {
    data.reserve(std::min<std::size_t>(info.uncompressed_size, kMemberReserve));
    std::uint8_t piece[kMemberPiece];
    for (int got; ok && (got = unzReadCurrentFile(zip, piece, sizeof piece)) != 0;) {
      if (got < 0 || data.size() + static_cast<std::size_t>(got) > info.uncompressed_size) ok = false;
      else data.insert(data.end(), piece, piece + got);
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // more than any buffer can hold: the member is unreadable
  }
  ok = ok && data.size() == info.uncompressed_size;
  // Closing checks the CRC of a member read whole: a claim short of the data or damaged
  // bytes show only there.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) {
    data.clear();
    data.shrink_to_fit();
  }
  return ok;
}

}  // namespace builder
