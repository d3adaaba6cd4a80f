#pragma once
// The words of `render` and `export`: options as "--opt value" or "--opt=value" in any
// order before or between the operands, "--" ending the options, each option at most once.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scope {

/// What a line gave, or the one line naming what it cannot use.
struct CommandWords {
  std::map<std::string, std::string, std::less<>> values;  ///< options with a value, by name
  std::vector<std::string> flags;                          ///< options without one
  std::vector<std::string> operands;
  std::string fault;  ///< empty when the line was understood

  /// Whether the line gave `flag`.
  bool Has(std::string_view flag) const;
  /// The value the line gave `option`, or null.
  const std::string* Value(std::string_view option) const;
};

/// Parses `args` of `command` ("render", "export"): `valued` take a value, `flags` none.
CommandWords ParseCommandWords(std::string_view command, const std::vector<std::string>& args,
                               const std::vector<std::string_view>& valued,
                               const std::vector<std::string_view>& flags);

/// A level from 0 to 5, or none.
std::optional<int> LevelOf(std::string_view text);

}  // namespace scope
