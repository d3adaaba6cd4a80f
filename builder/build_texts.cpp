/*
 * Fills the first occurrence of a marker in a fixed text; later occurrences stay as written, and a
 * format without the marker comes back unchanged.
 */
#include "builder/build_texts.h"

namespace builder {

static std::string Replace(std::string_view format, std::string_view marker, std::string_view value) {
  std::string out(format);
  if (auto at = out.find(marker); at != std::string::npos) out.replace(at, marker.size(), value);
  return out;
}

std::string FormatCount(std::string_view format, long long number) {
  return Replace(format, "%d", std::to_string(number));
}

std::string FormatText(std::string_view format, std::string_view text) { return Replace(format, "%s", text); }

}  // namespace builder
