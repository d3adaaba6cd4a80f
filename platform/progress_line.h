#pragma once
// The one line a console progress display redraws on a terminal: the pass title, a bar,
// the percentage and the counters, fitted to the terminal's width.

#include <string>
#include <string_view>

namespace platform {

/// Bar cells when the terminal has room for them.
inline constexpr int kProgressBarCells = 30;

/// "title [####......]  40%  counters" in at most `columns` - 1 bytes, so that no terminal
/// wraps it: the title is cut first (to "..." at its end, down to a short stub), the bar
/// shrinks next and goes; the percentage and `counters` (each already led by its two
/// spaces) stay, unless even they do not fit, when the line is cut at its end.
std::string FitProgressLine(std::string_view title, int percent, std::string_view counters, int columns);

}  // namespace platform
