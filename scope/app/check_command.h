#pragma once
// theaterscope check DIR

#include <cstdio>
#include <string>
#include <vector>

namespace scope {

/// Checks the theater `args` names: one line per finding, then a line per level saying
/// whose normals it holds, then a summary; 0 clean, 1 with findings, 2 for a bad line.
int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace scope
