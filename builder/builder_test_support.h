#pragma once
// Small hand-made theaters and archives for the builder's tests.

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "builder/build_services.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_paths.h"
#include "terrain/level_writer.h"
#include "terrain/terrain_post.h"

namespace builder_test {

/// Recording progress and messages behind a BuildServices.
struct Services {
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;
  builder::BuildServices services{progress, messages, "lodforge"};
};

using PostAt = std::function<terrain::TerrainPost(int x, int y)>;

/// Writes `levelPath` (theater.lN and its .oN) with `blocks` blocks per side, posts from `post`.
inline void WriteLevel(const std::string& levelPath, int blocks, terrain::PostLayout layout, const PostAt& post) {
  std::filesystem::create_directories(std::filesystem::path(levelPath).parent_path());
  terrain::LevelWriter writer;
  writer.Open(levelPath);
  for (int by = 0; by < blocks; ++by)
    for (int bx = 0; bx < blocks; ++bx) {
      terrain::BlockImage image{};
      for (int r = 0; r < terrain::kBlockSide; ++r)
        for (int c = 0; c < terrain::kBlockSide; ++c)
          terrain::SetPost(image, terrain::PostIndex(c, r), post(bx * 16 + c, by * 16 + r));
      writer.PutBlock(image, layout);
    }
  writer.Close();
}

/// Writes a zip archive with the given members (name, bytes), deflated.
inline bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& [name, bytes] : members) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

/// A PCX image: header with the given window, planes and bytes per line, then `encoded`.
inline std::vector<std::uint8_t> Pcx(int width, int height, int planes, int bytesPerLine,
                                     const std::vector<std::uint8_t>& encoded) {
  std::vector<std::uint8_t> bytes(128 + encoded.size(), 0);
  bytes[0] = 10, bytes[1] = 5, bytes[2] = 1, bytes[3] = 8;
  auto put16 = [&](int at, int value) {
    bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
    bytes[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  put16(8, width - 1);
  put16(10, height - 1);
  bytes[65] = static_cast<std::uint8_t>(planes);
  put16(66, bytesPerLine);
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + 128);
  return bytes;
}

/// A 16 x 16 one-plane PCX whose every pixel is written as a run of one (so any value works).
inline std::vector<std::uint8_t> Thumbnail16(const std::function<std::uint8_t(int row, int column)>& pixel) {
  std::vector<std::uint8_t> encoded;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      encoded.push_back(0xC1);
      encoded.push_back(pixel(r, c));
    }
  return Pcx(16, 16, 1, 16, encoded);
}

/// Every regular file below `dir`, by its path relative to `dir` (with '/'), with its bytes.
inline std::map<std::string, std::vector<std::uint8_t>> FilesBelow(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), dir).generic_string()] = testing_support::ReadBytes(entry.path().string());
  return files;
}

}  // namespace builder_test
