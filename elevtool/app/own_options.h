#pragma once
// The words meshmend takes besides its grammar: the usual help and version spellings. They
// are looked for in front of the grammar's first "~" or "@" (anywhere on a line without
// either); a line that asks for them prints the text and touches nothing.

#include <cstdio>
#include <optional>
#include <string_view>

namespace meshmend {

/// What the line asks of the program itself.
struct OwnWords {
  bool help = false;     ///< --help, -help, /help, -h, /h, -? or /?, in any letter case
  bool version = false;  ///< --version, -version or /version, in any letter case
};

OwnWords FindOwnWords(std::string_view line);

/// Everything that ends the program before a front end is chosen: the usage and version
/// texts (exit 0, or 1 when they cannot be printed) and a line the grammar does not wholly
/// understand (its message on `err` naming the word, exit 2). Nothing when the run goes on.
std::optional<int> HandleOwnWords(std::string_view line, std::FILE* out, std::FILE* err);

}  // namespace meshmend
