#pragma once
// Compares two run settings field by field, so a test names the field that differs.

#include <gtest/gtest.h>

#include "elevtool/run_settings.h"

namespace elevtool::testing_settings {

/// Every field but nativePaths, which tells the simulator's form from the subcommand form.
inline void ExpectSameSettings(const RunSettings& got, const RunSettings& want) {
  EXPECT_EQ(got.laterEdition, want.laterEdition);
  EXPECT_EQ(got.theaterOverride, want.theaterOverride);
  EXPECT_EQ(got.theaterName, want.theaterName);
  EXPECT_EQ(got.overrideDirectory, want.overrideDirectory);
  EXPECT_EQ(got.replaceMode, want.replaceMode);
  EXPECT_EQ(got.updateMode, want.updateMode);
  EXPECT_EQ(got.elevationMode, want.elevationMode);
  EXPECT_EQ(got.saveElevations, want.saveElevations);
  EXPECT_EQ(got.bmpInput, want.bmpInput);
  EXPECT_EQ(got.multiLevel, want.multiLevel);
  EXPECT_EQ(got.currentLevel, want.currentLevel);
  EXPECT_EQ(got.lastLevel, want.lastLevel);
  EXPECT_EQ(got.minElevation, want.minElevation);
  EXPECT_EQ(got.maxElevation, want.maxElevation);
  EXPECT_EQ(got.originLatitude, want.originLatitude);
  EXPECT_EQ(got.originLongitude, want.originLongitude);
  EXPECT_EQ(got.mapFile, want.mapFile);
  EXPECT_EQ(got.resampling, want.resampling);
  EXPECT_EQ(got.userFile, want.userFile);
}

}  // namespace elevtool::testing_settings
