#include "platform/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr int kShortestTitle = 24;  // what is left of a title before the bar shrinks
constexpr int kFewestBarCells = 5;  // a bar narrower than this goes

/// `text` cut to at most `room` bytes, its end marked with "..." where it was cut; never
/// inside a UTF-8 sequence.
std::string Cut(std::string_view text, int room) {
  if (room <= 0) return {};
  if (static_cast<int>(text.size()) <= room) return std::string(text);
  constexpr std::string_view kEllipsis = "...";
  const bool marked = room > static_cast<int>(kEllipsis.size());
  std::size_t keep = static_cast<std::size_t>(marked ? room - static_cast<int>(kEllipsis.size()) : room);
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string cut(text.substr(0, keep));
  if (marked) cut += kEllipsis;
  return cut;
}

/// The bytes a bar of `cells` takes with its brackets and spaces (" [" cells "] "), or
/// the one space that separates the title from the percentage without a bar.
int BarBytes(int cells) { return cells > 0 ? cells + 4 : 1; }

}  // namespace

std::string FitProgressLine(std::string_view title, int percent, std::string_view counters, int columns) {
  percent = std::clamp(percent, 0, 100);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%3d%%", percent);
  const std::string tail = std::string(shown) + std::string(counters);
  const int limit = std::max(columns - 1, 0);
  const int tailBytes = static_cast<int>(tail.size());
  const int titleBytes = static_cast<int>(title.size());

  int cells = kProgressBarCells;
  int titleRoom = limit - BarBytes(cells) - tailBytes;
  if (titleRoom < std::min(titleBytes, kShortestTitle)) {
    // The title keeps its stub; the bar takes what is left, or goes.
    titleRoom = std::min(titleBytes, kShortestTitle);
    cells = limit - titleRoom - 4 - tailBytes;
    if (cells < kFewestBarCells) cells = 0;
    titleRoom = std::max(limit - BarBytes(cells) - tailBytes, 0);
  }
  std::string line = Cut(title, titleRoom);
  if (cells > 0) {
    const int filled = cells * percent / 100;
    line += " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(cells - filled), '.');
    line += "] ";
  } else if (!line.empty()) {
    line += ' ';
  }
  line += tail;
  if (static_cast<int>(line.size()) > limit) line.resize(static_cast<std::size_t>(limit));
  return line;
}

std::string ClearingRestOfLine(std::string_view line, int columns, LineClearing how) {
  std::string out(line);
  if (how == LineClearing::Escape) return out + "\033[K";
  // Characters, not bytes: a line of several-byte characters takes fewer columns.
  const auto characters = static_cast<int>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < columns - 1) out.append(static_cast<std::size_t>(columns - 1 - characters), ' ');
  return out;
}

}  // namespace platform
