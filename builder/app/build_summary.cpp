/*
 * Puts together the closing line of a console build from the texts in app_texts.h, leaving out
 * what the options skipped.
 */
#include "builder/app/build_summary.h"

#include <cstdio>

#include "builder/app/app_texts.h"
#include "platform/text_util.h"

namespace lodforge {

std::string BuildSummaryLine(const BuildSummary& summary) {
  char seconds[32];
  // One decimal, so 12.34 becomes "12.3"; a negative time is shown as 0.0.
  std::snprintf(seconds, sizeof seconds, "%.1f", summary.seconds < 0 ? 0.0 : summary.seconds);
  // A stopped build returns here, so its level options and tile count are not mentioned.
  if (!summary.succeeded) return platform::FormatText(kConsoleStoppedLine, {seconds, summary.theaterDir});
  // The levels in the order the build makes them.
  std::string levels;
  if (!summary.level3Only) levels = kConsoleRefinedLevels;
  if (!summary.levels01Only) {
    if (!levels.empty()) levels += kConsoleLevelsJoin;
    levels += kConsoleCoarsenedLevels;
  }
  std::string made = levels.empty() ? std::string(kConsoleBuiltNoLevels) : platform::FormatText(kConsoleBuiltLevels, {levels});
  // Far tiles go with levels 3 to 5, so the option that skips those drops the count too.
  if (!summary.levels01Only) made += platform::FormatText(kConsoleBuiltFarTiles, {std::to_string(summary.farTiles)});
  return platform::FormatText(kConsoleBuiltLine, {made, summary.theaterDir, seconds});
}

}  // namespace lodforge
