/*
 * Settles what a run will write and words the line a stopped run ends with. TargetOf has to be
 * asked before the jobs start, because they change the settings it reads; CancelLine later sets
 * that answer against the files replaced so far.
 */
#include "elevtool/app/cancel_line.h"

#include "elevtool/app/app_texts.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/level_files.h"
#include "platform/path_text.h"
#include "platform/text_util.h"

namespace meshmend {

RunTarget TargetOf(const elevtool::RunSettings& settings, const elevtool::DiscoveredTheater& theater) {
  if (settings.replaceMode) {
    elevtool::LevelFiles files;
    elevtool::SetUserLevelPaths(files, settings.userFile, settings.currentLevel);
    return {files.levelPath, true};
  }
  // A save at level 0 writes the save file and ends the run there.
  if (settings.elevationMode && settings.saveElevations && settings.currentLevel == 0) return {settings.userFile, true};
  return {theater.theaterDir, false};
}

std::string CancelLine(const RunTarget& target, const std::vector<std::string>& replaced) {
  namespace texts = elevtool::texts;
  if (replaced.empty()) return platform::FormatText(kCancelledUnchanged, {target.path});
  if (target.singleFile) return platform::FormatText(kCancelledSaved, {target.path});
  // The empty second part leaves a separator at the end, so the names cut below do not begin with
  // one: with target /t/kr, /t/kr/a.l2 is listed as a.l2.
  const std::string inside = platform::JoinPathAlways(target.path, "");
  std::string names;
  for (const std::string& path : replaced) {
    if (!names.empty()) names += ", ";
    names += path.starts_with(inside) ? path.substr(inside.size()) : path;
  }
  return platform::FormatText(kCancelledSomeSaved, {names, target.path});
}

}  // namespace meshmend
