/*
 * Fills the first "%s" of a text, leaving one without it unchanged.
 */
#include "builder/app/app_texts.h"

namespace lodforge {

std::string Substitute(std::string_view format, std::string_view value) {
  std::string out(format);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace lodforge
