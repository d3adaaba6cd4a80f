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

/// How a redrawn line wipes what a longer one before it left: the terminal's "clear to the
/// end of the line", or spaces up to the last column but one, for a console that shows
/// such sequences as text (Windows' before it is asked, Wine's on a Unix terminal).
enum class LineClearing { Escape, Spaces };
#ifdef _WIN32
inline constexpr LineClearing kLineClearing = LineClearing::Spaces;
#else
inline constexpr LineClearing kLineClearing = LineClearing::Escape;
#endif

/// `line` (a FitProgressLine for `columns`) followed by what clears the rest of the
/// terminal's line.
std::string ClearingRestOfLine(std::string_view line, int columns, LineClearing how = kLineClearing);

}  // namespace platform
