#include "platform/path_mapper.h"

// Windows opens the simulator's paths as they are, and its file systems find each name
// without regard to case themselves: nothing is resolved and no note is ever made.

namespace platform {

std::string ResolveIgnoringCase(std::string base, std::string_view rest, std::vector<PathNote>*) {
  if (!rest.empty()) {
    base.push_back('\\');
    base.append(rest);
  }
  return base;
}

std::string PathMapper::Native(std::string_view path, std::vector<PathNote>*) const { return std::string(path); }

std::string PathMapper::NativeFromRoot(std::string_view path, std::vector<PathNote>*) const {
  return std::string(path);
}

}  // namespace platform
