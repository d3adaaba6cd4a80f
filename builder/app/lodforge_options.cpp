/*
 * Settles command lines that end the program early: each function takes an already parsed line,
 * writes its text and returns an exit code, or nullopt to let the start go on.
 */
#include "builder/app/lodforge_options.h"

#include <string>

#include "builder/app/app_texts.h"
#include "platform/printed_text.h"
#include "platform/text_util.h"

namespace lodforge {

using builder::LineFault;

std::optional<int> HandleOwnOptions(const builder::BuilderCommandLine& line, std::FILE* out, std::FILE* err) {
  // Checked first, so a fault beats help: "/auto dir /help /bogus" prints only the refusal of
  // "/bogus" and returns 2.
  if (line.fault != LineFault::None) {
    const std::string_view format = line.fault == LineFault::UnknownOption ? kUnknownOption : kSecondDirectory;
    // The views are printed by explicit length, as a string_view need not end in a null.
    std::fprintf(err, "%s\n%.*s\n", platform::FormatText(format, {line.faultWord}).c_str(),
                 static_cast<int>(kUsageHint.size()), kUsageHint.data());
    std::fflush(err);
    return kBadCommandLineExitCode;
  }
  if (line.showHelp) std::fwrite(kUsage.data(), 1, kUsage.size(), out);
  if (line.showVersion) std::fprintf(out, "%.*s\n", static_cast<int>(kFileVersion.size()), kFileVersion.data());
  // With both flags set, the usage comes before the version.
  if (line.showHelp || line.showVersion) return platform::FinishPrintedText(out, err, kProgramName);
  return std::nullopt;
}

std::optional<int> RefuseConsoleWithoutAuto(const builder::BuilderCommandLine& line, std::FILE* err) {
  if (line.autoRun) return std::nullopt;
  std::fprintf(err, "%.*s\n%.*s", static_cast<int>(kConsoleNeedsAuto.size()), kConsoleNeedsAuto.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  std::fflush(err);
  return kBadCommandLineExitCode;
}

}  // namespace lodforge
