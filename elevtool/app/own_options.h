#pragma once
// What meshmend does with its own words (the help and version spellings the engine finds,
// see elevtool::FindOwnWords) and a line it refuses, before any front end starts: a line
// that asks for them prints the text and touches nothing.

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace meshmend {

/// Everything that ends the program before a front end is chosen: the usage and version
/// texts (exit 0, or 1 when they cannot be printed) and a line the grammar does not wholly
/// understand (its message on `err` naming the word, exit 2). Nothing when the run goes on.
std::optional<int> HandleOwnWords(std::string_view line, std::FILE* out, std::FILE* err);

/// The same for the subcommand form's `args` (argv[1..]): -h or --help prints the
/// subcommand's usage (exit 0); a line it cannot use gets one line on `err` naming the
/// word at fault and the subcommand's usage line (exit 2).
std::optional<int> HandleSubcommandWords(std::span<const std::string> args, std::FILE* out, std::FILE* err);

}  // namespace meshmend
