#include "builder/app/check_files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "builder/app/app_texts.h"
#include "terrain/byte_order.h"

namespace lodforge {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// Reads a little-endian 32-bit word at `offset`; false on a short read.
bool ReadWordAt(std::FILE* file, std::int64_t offset, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (offset < 0 || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  value = terrain::ReadU32LE(bytes);
  return true;
}

constexpr std::int64_t kLevelCountOffset = 16;
constexpr std::int64_t kLevelTableOffset = 28 + 1024;
constexpr std::int64_t kLevelSizeBytes = 8;

}  // namespace

bool ReadMapFlags(const std::string& path, std::uint32_t& flags) {
  File file = OpenForReading(path);
  if (!file) return false;
  flags = 0;
  // The fixed part must be there whole to find the table; a file that ends early simply
  // has no tail, and so no flags.
  std::uint32_t levelCountWord = 0, paletteEnd = 0;
  if (!ReadWordAt(file.get(), kLevelCountOffset, levelCountWord)) return true;
  if (!ReadWordAt(file.get(), kLevelTableOffset - 4, paletteEnd)) return true;
  // A negative count is a table of no entries.
  auto levelCount = static_cast<std::int32_t>(levelCountWord);
  std::int64_t flagsOffset = kLevelTableOffset + kLevelSizeBytes * std::max<std::int64_t>(levelCount, 0);
  std::uint32_t word = 0;
  if (ReadWordAt(file.get(), flagsOffset, word)) flags = word;
  return true;
}

int CheckFiles(const std::string& theaterDir, builder::BuildServices& services,
               TextureInputs& textures, int& layout7) {
  services.BeginProgress(kCheckFilesTitle, 3);

  const std::string level2 = theaterDir + "/terrain/theater.l2";
  if (!OpenForReading(level2)) return services.FailAndQuit(Substitute(kNoLevel2File, level2));

  const std::string map = theaterDir + "/terrain/theater.map";
  std::uint32_t flags = 0;
  if (!ReadMapFlags(map, flags)) return services.FailAndQuit(Substitute(kNoMapFile, map));
  layout7 = (flags & 1u) == 0 ? 1 : 0;
  services.StepProgress();

  const std::string offsets2 = theaterDir + "/terrain/theater.o2";
  if (!OpenForReading(offsets2)) return services.FailAndQuit(Substitute(kNoLevel2File, offsets2));
  services.StepProgress();

  const std::string zip = theaterDir + "/texture/texture.zip";
  if (!textures.archive.OpenArchive(zip)) return services.FailAndQuit(Substitute(kNoTextureZip, zip));
  services.StepProgress();

  const std::string bin = theaterDir + "/texture/texture.bin";
  if (!builder::ReadTextureSet(bin, textures.set)) {
    return services.FailAndQuit(Substitute(kNoTextureBin, bin));
  }
  textures.catalogue.RebuildCatalogue(textures.set);
  return 1;
}

}  // namespace lodforge
