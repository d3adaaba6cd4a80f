#pragma once
// The end of a run that only printed text of its own (usage, version): a full disk or a
// closed pipe on stdout must not pass for success, as stdio would keep it to itself.

#include <cstdio>
#include <string_view>

namespace platform {

/// Flushes `out` and returns the run's exit code: 0 when everything printed reached it,
/// else 1 after a line on `err` naming `program` and the system's reason.
int FinishPrintedText(std::FILE* out, std::FILE* err, std::string_view program);

}  // namespace platform
