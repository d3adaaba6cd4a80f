// Feeds arbitrary bytes as texture.zip to the texture archive and decodes the members it
// reads as thumbnails, as a build does. Byte 0 is the length of a list of member names
// (separated by NUL bytes) that follows; the rest is the archive. Besides the listed
// names, a few fixed ones are read: a thumbnail of the generated theaters in two letter
// cases and a name no archive holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/texture_set.h"
#include "builder/thumbnail.h"
#include "fuzz/fuzz_files.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads `name` twice: a read leaves the archive usable and gives the same answer again.
void ReadMember(builder::TextureArchive& archive, std::string_view name) {
  std::vector<std::uint8_t> first, second;
  const bool ok = archive.ReadArchiveMember(name, first);
  Check(ok || first.empty());
  Check(archive.IsOpen());
  Check(archive.ReadArchiveMember(name, second) == ok && second == first);
  if (!ok) return;
  builder::Thumbnail thumbnail{};
  Check(builder::DecodeThumbnailPcx(first, thumbnail) <= thumbnail.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t listLength = std::min<std::size_t>(data[0], size - 1);
  std::string_view list(reinterpret_cast<const char*>(data + 1), listLength);
  const std::string path = fuzz_support::InputFiles::Get().Write(
      "texture.zip", {data + 1 + listLength, size - 1 - listLength});

  builder::TextureArchive archive;
  if (!archive.OpenArchive(path)) {
    std::vector<std::uint8_t> member{1};
    Check(!archive.IsOpen() && !archive.ReadArchiveMember("THILL020.pcx", member) && member.empty());
    return 0;
  }
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = std::min(list.find('\0', start), list.size());
    if (end > start) ReadMember(archive, list.substr(start, end - start));
    start = end + 1;
  }
  for (std::string_view name : {"TSEAS000.pcx", "tseas000.PCX", "THILL040.pcx", "no such member"})
    ReadMember(archive, name);
  archive.Close();
  std::vector<std::uint8_t> member{1};
  Check(!archive.ReadArchiveMember("TSEAS000.pcx", member) && member.empty());
  return 0;
}
