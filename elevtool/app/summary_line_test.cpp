/*
 * Compares SummaryLine's whole text with the expected line for each mode, for failures and for an
 * interrupted run. The loop prepares a summary for the theater /th, and each case's function then
 * changes just the fields it is about. The normals case changes nothing and so shows the wording
 * used when no mode is set and the outcome is the default one.
 */
#include "elevtool/app/summary_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/path_text.h"
#include "terrain/level_paths.h"

namespace meshmend {
namespace {

using elevtool::RunEnd;

TEST(SummaryLine, SaysWhatWasDoneOrWhereTheRunStoppedAndWhatItKept) {
  const std::string dir = "/th";
  auto level = [&](int n) { return terrain::LevelPath(dir, n); };
  const struct {
    const char* what;
    std::function<void(RunSummary&)> set;
    std::string line;
  } cases[] = {
      {"normals", [](RunSummary&) {}, "meshmend: recalculated the normals of levels 0-5 of /th in 3.2 s"},
      {"replace",
       [](RunSummary& s) {
         s.settings.replaceMode = true;
         s.settings.currentLevel = 2;
         // The target is the user's file, but the line still names /th, as that is where the
         // elevations came from.
         s.target = {"/u/theater.l2", true};
       },
       "meshmend: gave /u/theater.l2 the elevations of level 2 of /th and recalculated its normals in 3.2 s"},
      {"update",
       [](RunSummary& s) {
         s.settings.updateMode = true;
         s.settings.userFile = "/u/saved.dat";
       },
       "meshmend: replaced the elevations of levels 0-5 of /th with those of /u/saved.dat and recalculated the "
       "normals in 3.2 s"},
      {"one level from a DED",
       [](RunSummary& s) {
         s.settings.elevationMode = true;
         // With multiLevel left unset, the line names currentLevel alone.
         s.settings.currentLevel = 2;
         s.settings.mapFile = "/m/a.ded";
       },
       "meshmend: imported /m/a.ded into level 2 of /th and recalculated the normals in 3.2 s"},
      {"levels 0-3",
       [](RunSummary& s) {
         // With multiLevel set, lastLevel is the upper end of the range and currentLevel is not
         // used.
         s.settings.elevationMode = s.settings.multiLevel = true;
         s.settings.lastLevel = 3;
         s.settings.mapFile = "/m/a.bmp";
       },
       "meshmend: imported /m/a.bmp into levels 0-3 of /th and recalculated the normals in 3.2 s"},
      {"a save at level 0",
       [](RunSummary& s) {
         s.settings.elevationMode = s.settings.saveElevations = true;
         s.settings.mapFile = "/m/a.ded";
         s.settings.userFile = "/u/s.dat";
         // The target's single-file flag is what selects the save wording in Done, which does not
         // look at saveElevations.
         s.target = {"/u/s.dat", true};
       },
       "meshmend: saved level 0's elevations from /m/a.ded to /u/s.dat in 3.2 s"},
      {"failed at level 3 of a normals run",
       [&](RunSummary& s) {
         s.outcome = {RunEnd::Failed, 3};
         // Three levels show both separators of the list, the comma and the "and".
         s.replaced = {level(0), level(1), level(2)};
       },
       "meshmend: stopped at level 3; levels 0, 1 and 2 were saved, the others kept as they were"},
      {"failed at level 1",
       [&](RunSummary& s) {
         s.outcome = {RunEnd::Failed, 1};
         // A single saved level takes the singular text, "level 0 was saved".
         s.replaced = {level(0)};
       },
       "meshmend: stopped at level 1; level 0 was saved, the others kept as they were"},
      {"a multi-level run past a failure",
       [&](RunSummary& s) {
         s.settings.elevationMode = s.settings.multiLevel = true;
         s.settings.lastLevel = 3;
         s.outcome = {RunEnd::Failed, 1};
         // Out of level order, and with levels beyond the failed one: the line must sort them to
         // 0, 2 and 3 and not assume that nothing after level 1 was saved.
         s.replaced = {level(0), level(3), level(2)};
       },
       "meshmend: stopped at level 1; levels 0, 2 and 3 were saved, the others kept as they were"},
      {"refused before any level", [](RunSummary& s) { s.outcome = {RunEnd::Failed, 0}; },
       "meshmend: stopped at level 0; /th is unchanged"},
      {"a failed replace",
       [](RunSummary& s) {
         s.settings.replaceMode = true;
         s.settings.currentLevel = 4;
         // Nothing was replaced, so the file is reported unchanged, by its own path and not the
         // theater's.
         s.target = {"/u/theater.l4", true};
         s.outcome = {RunEnd::Failed, 4};
       },
       "meshmend: stopped at level 4; /u/theater.l4 is unchanged"},
      {"interrupted: the cancel line",
       [&](RunSummary& s) {
         // The level of -1 must not appear in the text, since an interrupted run goes to
         // CancelLine without it.
         s.outcome = {RunEnd::Interrupted, -1};
         s.replaced = {level(0)};
       },
       "meshmend: cancelled; " + platform::InStyle("terrain/theater.l0") +
           " saved before the stop, the rest of /th is unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunSummary summary;
    summary.theaterDir = dir;
    // The whole theater as target, which single-file cases overwrite; the defaults have to be in
    // place before the case's function runs.
    summary.target = {dir, false};
    // Has a second decimal so that the "3.2 s" in the expected lines also checks the rounding.
    summary.seconds = 3.21;
    c.set(summary);
    EXPECT_EQ(SummaryLine(summary), c.line);
  }
}

}  // namespace
}  // namespace meshmend
