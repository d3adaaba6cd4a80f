#pragma once
// How wide the lines of a program's text are on a terminal: one column per character, a
// UTF-8 sequence being one character however many bytes it takes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// The characters of `line`: its bytes less the continuation bytes of UTF-8 sequences.
inline std::size_t LineColumns(std::string_view line) {
  std::size_t columns = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

/// The lines of `text` (split at '\n', a '\r' before it not counted) wider than
/// `columns`, each prefixed with its width, for a failure message to name.
inline std::vector<std::string> LinesWiderThan(std::string_view text, std::size_t columns) {
  std::vector<std::string> wide;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t width = LineColumns(line);
    if (width > columns) wide.push_back(std::to_string(width) + ": " + std::string(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return wide;
}

}  // namespace testing_support
