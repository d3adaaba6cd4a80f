// theaterscope: looks inside a theater, checks it, draws and exports it, and never
// changes it. Each command
// lives in a file of its own; main only picks it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printed_text.h"
#include "platform/process_signals.h"
#include "platform/program_start.h"
#include "platform/text_util.h"
#include "scope/app/app_texts.h"
#include "scope/app/check_command.h"
#include "scope/app/export_command.h"
#include "scope/app/info_command.h"
#include "scope/app/render_command.h"

namespace {

using Command = int (*)(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

/// The commands by name.
struct CommandEntry {
  // Compared with the first word exactly, case included; abbreviations aren't accepted.
  std::string_view name;
  Command run;
};

// The handlers share one signature, so main can call them without knowing which is which. A
// command missing from this table is refused as unknown.
constexpr CommandEntry kCommands[] = {
    {"info", scope::RunInfoCommand},
    {"check", scope::RunCheckCommand},
    {"render", scope::RunRenderCommand},
    {"export", scope::RunExportCommand},
};

// The hint's length is passed along with its data, since a view need not end in a null character.
void SayRefusal(const std::string& line) {
  std::fprintf(stderr, "%s\n%.*s\n", line.c_str(), static_cast<int>(scope::texts::kSeeHelp.size()),
               scope::texts::kSeeHelp.data());
}

}  // namespace

int main(int argc, char** argv) {
  platform::StartProgram(argc, argv);
  platform::IgnoreFileSizeSignal();
  namespace texts = scope::texts;
  // Skips the program's own name. With argc at 0 there is no name to skip, and the range is empty
  // instead of running backwards.
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (words.empty()) {
    SayRefusal(std::string(texts::kNoCommand));
    return 2;
  }
  const std::string& first = words.front();
  // Recognised here only as the first word; "check --help" is left to the check command's own
  // parsing.
  if (first == "-h" || first == "--help") {
    std::fwrite(texts::kUsageText.data(), 1, texts::kUsageText.size(), stdout);
    return platform::FinishPrintedText(stdout, stderr, texts::kProgramName);
  }
  if (first == "--version") {
    std::fprintf(stdout, "%.*s\n", static_cast<int>(texts::kVersionText.size()), texts::kVersionText.data());
    return platform::FinishPrintedText(stdout, stderr, texts::kProgramName);
  }
  // The handler gets the words after its name, and its exit code becomes the program's.
  for (const CommandEntry& command : kCommands)
    if (first == command.name) return command.run({words.begin() + 1, words.end()}, stdout, stderr);
  SayRefusal(platform::FormatText(texts::kBadCommand, {first}));
  return 2;
}
