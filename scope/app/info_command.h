#pragma once
// theaterscope info DIR [--json]

#include <cstdio>
#include <string>
#include <vector>

namespace scope {

/// Prints the report of the theater `args` names to `out`; 0 done, 1 when a file that is
/// there cannot be read (the rest is still reported), 2 for a bad line.
int RunInfoCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace scope
