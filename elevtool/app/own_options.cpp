/*
 * Decides from the words of a command line whether the program ends here: a value is the exit code
 * to end with, an empty optional lets the run go on. Both functions answer a help request before
 * they look at faults, so a line with both prints its text and is not refused.
 */
#include "elevtool/app/own_options.h"

#include <string>

#include "elevtool/app/app_texts.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/run_settings.h"
#include "elevtool/subcommand_line.h"
#include "platform/console.h"
#include "platform/printed_text.h"
#include "platform/text_util.h"

namespace meshmend {

std::optional<int> HandleOwnWords(std::string_view line, std::FILE* out, std::FILE* err) {
  const platform::OwnRequests own = elevtool::FindOwnWords(line);
  if (own.help) {
    const std::string usage = Usage();
    std::fwrite(usage.data(), 1, usage.size(), out);
  }
  if (own.version) {
    const std::string_view version = elevtool::texts::kVersion;
    // The view need not end in a null, so its length is passed as the precision.
    std::fprintf(out, "%.*s\n", static_cast<int>(version.size()), version.data());
  }
  // A line asking for both gets the usage, then the version, and one exit code.
  if (own.help || own.version) return platform::FinishPrintedText(out, err, kProgramName);

  const elevtool::CommandLineParse parse = elevtool::ParseCommandLine(line);
  if (!elevtool::IsRefusal(parse.stop)) return std::nullopt;
  platform::ConsoleMessages messages(err);
  elevtool::ShowRefusal(parse, messages);
  return elevtool::kExitRefusedCommandLine;
}

std::optional<int> HandleSubcommandWords(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
  const elevtool::SubcommandParse parse = elevtool::ParseSubcommandLine(args);
  if (parse.help) {
    const std::string help = elevtool::SubcommandHelp(parse.subcommand);
    std::fwrite(help.data(), 1, help.size(), out);
    return platform::FinishPrintedText(out, err, kProgramName);
  }
  if (parse.fault == elevtool::SubcommandFault::None) return std::nullopt;
  // The temporary strings behind both pointers live until this call returns.
  std::fprintf(err, "%s\n%s\n", elevtool::SubcommandFaultLine(parse).c_str(),
               elevtool::SubcommandUsage(parse.subcommand).c_str());
  std::fflush(err);
  return elevtool::kExitRefusedCommandLine;
}

}  // namespace meshmend
