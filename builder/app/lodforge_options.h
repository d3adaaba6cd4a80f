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

}  // namespace lodforge
