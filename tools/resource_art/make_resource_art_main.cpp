// make-resource-art: writes the icons and the busy clip the Windows programs carry as
// resources. The files are kept in the tree (the Windows build has no host tools of its
// own to draw them), and resource_art_test checks that they are what this draws.
//   make-resource-art SOURCE_DIR   rewrites every file of kArtFiles below SOURCE_DIR
#include <cstdio>
#include <string>

#include "tools/resource_art/resource_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-resource-art SOURCE_DIR\n");
    return 2;
  }
  for (const resource_art::ArtFile& art : resource_art::kArtFiles) {
    const resource_art::Bytes bytes = *resource_art::MakeArt(art.name);
    const std::string path = std::string(argv[1]) + "/" + std::string(art.treePath);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "make-resource-art: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  }
  return 0;
}
