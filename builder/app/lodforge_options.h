#pragma once
// What lodforge does with its own options before any front end starts.

#include <cstdio>
#include <optional>

#include "builder/app/builder_command_line.h"

namespace lodforge {

/// Prints the usage ("help") and the version ("version") to `out`, and a note for each
/// ignored option to `err`. Returns the exit code when the program is to end here.
std::optional<int> HandleOwnOptions(const BuilderCommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace lodforge
