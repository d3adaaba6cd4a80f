/*
 * Composes the closing line of a console run from its RunSummary. SummaryLine chooses by how the
 * run ended: Done words a finished run by its mode, Stopped names the level of a failure and works
 * out from the replaced files what was kept, and an interrupted run is left to CancelLine.
 */
#include "elevtool/app/summary_line.h"

#include <cstdio>

#include "elevtool/app/app_texts.h"
#include "platform/text_util.h"
#include "terrain/level_paths.h"

namespace meshmend {
namespace {

using platform::FormatText;

// One decimal place, so 3.21 becomes "3.2".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// "0", "0 and 1", "0, 1 and 2".
std::string ListOf(const std::vector<int>& levels) {
  std::string list;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // For levels 0, 1 and 2 the comma goes before 1 and kListAnd before 2; with two levels only
    // kListAnd is used.
    if (i > 0) list += i + 1 == levels.size() ? std::string(kListAnd) : ", ";
    list += std::to_string(levels[i]);
  }
  return list;
}

// The theater's levels among the replaced files, in level order.
std::vector<int> SavedLevels(const RunSummary& summary) {
  std::vector<int> levels;
  // Looping over the levels outside and the paths inside gives ascending order whatever order the
  // files were replaced in: files of levels 0, 3 and 2 give 0, 2, 3. The break keeps a path that
  // occurs twice from being listed twice.
  for (int level = 0; level <= 5; ++level)
    for (const std::string& path : summary.replaced)
      if (path == terrain::LevelPath(summary.theaterDir, level)) {
        levels.push_back(level);
        break;
      }
  return levels;
}

std::string Done(const RunSummary& summary) {
  const elevtool::RunSettings& s = summary.settings;
  const std::string& dir = summary.theaterDir;
  const std::string seconds = Seconds(summary.seconds);
  // The modes are tested in turn and the first one set decides the wording; with none set the run
  // was a normals run.
  if (s.replaceMode) return FormatText(kDoneReplace, {summary.target.path, std::to_string(s.currentLevel), dir, seconds});
  if (s.updateMode) return FormatText(kDoneUpdate, {dir, s.userFile, seconds});
  if (s.elevationMode) {
    if (summary.target.singleFile) return FormatText(kDoneElevSave, {s.mapFile, s.userFile, seconds});
    const std::string levels = s.multiLevel ? FormatText(kLevelsUpTo, {std::to_string(s.lastLevel)})
                                            : FormatText(kOneLevel, {std::to_string(s.currentLevel)});
    return FormatText(kDoneElev, {s.mapFile, levels, dir, seconds});
  }
  return FormatText(kDoneNormals, {dir, seconds});
}

std::string Stopped(const RunSummary& summary) {
  const std::string level = std::to_string(summary.outcome.failedLevel);
  // With a single target file, one replaced entry is enough to say that it was saved.
  if (summary.target.singleFile)
    return FormatText(summary.replaced.empty() ? kStoppedUnchanged : kStoppedFileSaved, {level, summary.target.path});
  const std::vector<int> saved = SavedLevels(summary);
  if (saved.empty()) return FormatText(kStoppedUnchanged, {level, summary.target.path});
  const std::string kept = FormatText(saved.size() == 1 ? kLevelSaved : kLevelsSaved, {ListOf(saved)});
  return FormatText(kStoppedSomeSaved, {level, kept});
}

}  // namespace

std::string SummaryLine(const RunSummary& summary) {
  switch (summary.outcome.end) {
    case elevtool::RunEnd::Finished: return Done(summary);
    case elevtool::RunEnd::Failed: return Stopped(summary);
    // Leaves the switch for the cancel line below, which needs no failed level.
    case elevtool::RunEnd::Interrupted: break;
  }
  return CancelLine(summary.target, summary.replaced);
}

}  // namespace meshmend
