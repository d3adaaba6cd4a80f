#pragma once
// The words after a command: one theater directory and the options the command takes.
// A line with anything else is refused whole, so no command runs on a half-understood line.

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scope {

/// What a command's words said.
struct CommandArgs {
  std::string dir;
  std::set<std::string> options;  ///< those given, of the ones the command takes
  bool help = false;              ///< -h or --help among them
};

/// Parses `args` (the words after `command`) taking the options in `known`; on a bad
/// line prints why and the hint to `err` and returns nothing.
std::optional<CommandArgs> ParseCommandArgs(const std::string& command, const std::vector<std::string>& args,
                                            const std::set<std::string>& known, std::FILE* err);

}  // namespace scope
