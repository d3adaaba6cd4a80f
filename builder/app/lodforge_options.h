#pragma once
// What lodforge does with its own options before any front end starts.

#include <cstdio>
#include <optional>

#include "builder/builder_command_line.h"

namespace lodforge {

/// Refuses a line with a fault (its word and the usage hint on `err`, exit code 2), else
/// prints the usage ("help") and the version ("version") to `out`. Returns the exit code
/// when the program is to end here, before anything is opened.
std::optional<int> HandleOwnOptions(const builder::BuilderCommandLine& line, std::FILE* out, std::FILE* err);

/// The console front end builds only with "auto": without it nobody is there to press
/// Create in a script, so its reason and the usage go to `err` and the exit code is 2,
/// before anything is opened. Nothing with "auto".
std::optional<int> RefuseConsoleWithoutAuto(const builder::BuilderCommandLine& line, std::FILE* err);

}  // namespace lodforge
