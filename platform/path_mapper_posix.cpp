/*
 * Maps Windows paths below a Wine prefix by looking names up on disk. Native turns backslashes
 * into slashes, swaps the drive for its dosdevices entry and hands the remainder to
 * ResolveIgnoringCase, which looks each component up in the directory chosen so far;
 * NativeFromRoot starts the same walk at the root. A directory that cannot be opened counts as
 * having no entries, so a path still comes back.
 */
#include "platform/path_mapper.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/text_util.h"

namespace platform {
namespace {

// The entries of `dir` equal to `name` ignoring ASCII case, in byte order.
std::vector<std::string> CaseVariants(const std::string& dir, std::string_view name) {
  std::vector<std::string> found;
  std::error_code error;
  std::filesystem::directory_iterator it(dir.empty() ? "/" : dir, error);  // "" is the root
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (EqualsIgnoreCase(entry, name)) found.push_back(std::move(entry));
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool Exists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow the last link, so a dangling link counts as present.
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

}  // namespace

std::string ResolveIgnoringCase(std::string base, std::string_view rest, std::vector<PathNote>* notes) {
  bool resolving = true;
  std::size_t start = 0;
  // `<=` admits a last empty component, which keeps a trailing slash: "sim/" ends in "/".
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view component = rest.substr(start, end - start);
    std::string chosen(component);
    if (resolving && !component.empty() && component != "." && component != "..") {
      std::vector<std::string> variants = CaseVariants(base, component);
      // An empty list may also mean a directory that can be entered but not listed, so the exact
      // name is tried directly.
      bool exact = std::find(variants.begin(), variants.end(), chosen) != variants.end() ||
                   (variants.empty() && Exists(base + "/" + chosen));
      if (!exact) {
        if (variants.empty())
          resolving = false;  // the rest stays as written, so a message still names a path
        else
          chosen = variants.front();
      }
      if (variants.size() >= 2 && notes != nullptr) {
        // Names one alternative even when there are more: with KOREA, Korea and korea, choosing
        // Korea reports KOREA.
        std::string other = chosen == variants.front() ? variants[1] : variants.front();
        PathNote note{base + "/" + chosen,
                      base + "/" + std::string(component) + ": both " + chosen + " and " + other + " exist; using " + chosen};
        if (std::find(notes->begin(), notes->end(), note) == notes->end()) notes->push_back(std::move(note));
      }
    }
    base.push_back('/');
    base += chosen;
    if (end == rest.size()) break;
    start = end + 1;
  }
  return base;
}

std::string PathMapper::Native(std::string_view path, std::vector<PathNote>* notes) const {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  bool hasDrive = native.size() >= 2 && native[1] == ':' &&
                  ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z'));
  // Without a drive only the slashes change; the disk is not consulted.
  if (!hasDrive) return native;
  std::string mapped(winePrefix_);
  mapped += "/dosdevices/";
  mapped.push_back(AsciiLower(native.substr(0, 1))[0]);
  mapped.push_back(':');
  std::string rest = native.substr(2);
  if (rest.empty()) return mapped;
  // ResolveIgnoringCase puts a slash before each component, so the leading one goes.
  if (rest.front() == '/') rest.erase(0, 1);
  return ResolveIgnoringCase(std::move(mapped), rest, notes);
}

std::string PathMapper::NativeFromRoot(std::string_view path, std::vector<PathNote>* notes) const {
  if (path.empty() || path.front() != '/') return Native(path, notes);
  return ResolveIgnoringCase(std::string(), path.substr(1), notes);
}

}  // namespace platform
