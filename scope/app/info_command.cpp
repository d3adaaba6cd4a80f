/*
 * Gathers what can be learned about a theater and prints it as text or JSON. Without a header
 * there is no report, just the reason on `err`; with other problems the report is still printed
 * and the exit code becomes 1.
 */
#include "scope/app/info_command.h"

#include "platform/printed_text.h"
#include "platform/text_util.h"
#include "scope/app/app_texts.h"
#include "scope/app/command_args.h"
#include "scope/app/usage_text.h"
#include "scope/info_report.h"

namespace scope {

int RunInfoCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const std::optional<CommandArgs> parsed = ParseCommandArgs("info", args, {"--json"}, err);
  if (!parsed) return 2;
  if (parsed->help) {
    const std::string usage = UsageText();
    std::fwrite(usage.data(), 1, usage.size(), out);
    return platform::FinishPrintedText(out, err, texts::kProgramName);
  }
  const TheaterInfo info = GatherTheaterInfo(parsed->dir);
  if (!info.header) {
    std::fprintf(err, "%s\n", platform::FormatText(texts::kFailurePrefix, {info.headerProblem}).c_str());
    return 1;
  }
  // The whole report is built before the first byte is written, and goes out by size rather than
  // through a format string.
  const std::string report = parsed->options.count("--json") ? FormatInfoJson(info) : FormatInfoText(info);
  std::fwrite(report.data(), 1, report.size(), out);
  if (platform::FinishPrintedText(out, err, texts::kProgramName) != 0) return 1;
  // Problems are judged last, so they change the exit code without holding back the report.
  return info.AnyProblem() ? 1 : 0;
}

}  // namespace scope
