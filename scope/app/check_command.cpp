/*
 * Prints what the theater check found to `out`: the findings first, then the level verdicts, then
 * one summary line. The exit code depends on the output stream first and on the check's verdict
 * second.
 */
#include "scope/app/check_command.h"

#include "platform/printed_text.h"
#include "platform/text_util.h"
#include "scope/app/app_texts.h"
#include "scope/app/command_args.h"
#include "scope/app/usage_text.h"
#include "scope/theater_checks.h"

namespace scope {

int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const std::optional<CommandArgs> parsed = ParseCommandArgs("check", args, {}, err);
  // ParseCommandArgs has already printed the reason to `err`, so this adds no message of its own.
  if (!parsed) return 2;
  if (parsed->help) {
    const std::string usage = UsageText();
    std::fwrite(usage.data(), 1, usage.size(), out);
    return platform::FinishPrintedText(out, err, texts::kProgramName);
  }
  const TheaterCheck check = CheckTheater(parsed->dir);
  for (const Finding& finding : check.findings) std::fprintf(out, "%s\n", finding.line.c_str());
  for (const NormalVerdict& verdict : check.normals) std::fprintf(out, "%s\n", verdict.line.c_str());
  const std::string summary =
      check.Clean() ? platform::FormatText(texts::kCheckClean, {parsed->dir})
                    : platform::FormatText(texts::kCheckFindings, {parsed->dir, std::to_string(check.findings.size())});
  std::fprintf(out, "%s\n", summary.c_str());
  // Output is settled before the verdict counts, so a clean theater still gives 1 when finishing
  // the printed text reports failure.
  if (platform::FinishPrintedText(out, err, texts::kProgramName) != 0) return 1;
  return check.Clean() ? 0 : 1;
}

}  // namespace scope
