/*
 * Turns a command line into a run and its exit code. Both RunMeshmend overloads read their
 * arguments into StartupSettings and pass them to RunSettingsOf, which stops early or creates the
 * window, finds the theater and runs the front end's loop. The form travels along to the end,
 * because the same event gives different exit codes in the two forms.
 */
#include "elevtool/app/startup.h"

#include <filesystem>

#include "elevtool/elevtool_texts.h"
#include "elevtool/subcommand_line.h"
#include "platform/command_line_join.h"
#include "platform/fs_path.h"

namespace meshmend {

namespace {

// The start-up settings are taken by value, since Run gets them by non-const reference and may
// change them.
int RunSettingsOf(elevtool::StartupSettings startup, CommandForm form, FrontEnd& frontEnd,
                  const StartupEnvironment& environment) {
  // This comes before CreateMainWindow, so a refused line or a request for help ends without a
  // window.
  if (!startup.proceed) return startup.exitCode;

  if (!frontEnd.CreateMainWindow()) {
    elevtool::texts::ShowBox(frontEnd.Messages(), elevtool::texts::kCouldNotStart);
    // 0 for the simulator's line, 1 for a subcommand, whose caller can then see the failure.
    return form == CommandForm::Simulator ? kExitNoWindow : kExitFailed;
  }
  frontEnd.SetTitle(elevtool::texts::kProgramTitle);
  elevtool::DiscoveryEnvironment discovery{environment.registry, environment.paths, environment.currentDirectory};
  elevtool::DiscoveredTheater theater = elevtool::DiscoverTheater(startup.settings, discovery);
  frontEnd.SetTitle(theater.theaterDir);
  frontEnd.Run(startup.settings, theater);
  return frontEnd.ExitCode(form);
}

// The subcommand form's line; main has printed a refusal or the help before any front end.
elevtool::StartupSettings ReadSubcommandSettings(const std::vector<std::string>& args, platform::Messages& messages) {
  elevtool::SubcommandParse parse = elevtool::ParseSubcommandLine(args);
  elevtool::StartupSettings out;
  if (parse.help) {
    out.exitCode = 0;
    return out;
  }
  if (parse.fault != elevtool::SubcommandFault::None) {
    messages.Show(elevtool::texts::kCommandLineCaption,
                  elevtool::SubcommandFaultLine(parse) + "\n" + elevtool::SubcommandUsage(parse.subcommand),
                  platform::MessageIcon::Error, platform::MessageButtons::Ok);
    // Neither early return sets proceed, so both count on its default being false to stop
    // RunSettingsOf.
    out.exitCode = elevtool::kExitRefusedCommandLine;
    return out;
  }
  out.settings = std::move(parse.settings);
  out.proceed = true;
  out.exitCode = 0;
  return out;
}

}  // namespace

CommandForm CommandLine::Form() const {
  // The empty check must come first, as args[0] does not exist without arguments.
  return !args.empty() && elevtool::IsSubcommandWord(args[0]) ? CommandForm::Subcommand : CommandForm::Simulator;
}

std::string CommandLine::Line() const {
  // Fills the program-name place of argv; the joined line holds only what follows it.
  std::vector<const char*> argv{"meshmend"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return platform::JoinCommandLine(static_cast<int>(argv.size()), argv.data(), elevtool::kArgumentQuoting);
}

int SubcommandExitCode(const elevtool::RunOutcome& outcome) {
  switch (outcome.end) {
    case elevtool::RunEnd::Finished: return kExitFinished;
    case elevtool::RunEnd::Failed: return kExitFailed;
    case elevtool::RunEnd::Interrupted: return kExitInterrupted;
  }
  // Reached only by a value outside the enumerators, which counts as a failure.
  return kExitFailed;
}

int RunMeshmend(std::string_view line, FrontEnd& frontEnd, const StartupEnvironment& environment) {
  return RunSettingsOf(elevtool::ReadRunSettings(line, frontEnd.Messages()), CommandForm::Simulator, frontEnd,
                       environment);
}

int RunMeshmend(const CommandLine& command, FrontEnd& frontEnd, const StartupEnvironment& environment) {
  if (command.Form() == CommandForm::Simulator) return RunMeshmend(command.Line(), frontEnd, environment);
  return RunSettingsOf(ReadSubcommandSettings(command.args, frontEnd.Messages()), CommandForm::Subcommand, frontEnd,
                       environment);
}

int FrontEnd::ExitCode(CommandForm form) const {
  return form == CommandForm::Simulator ? kExitAfterRun : SubcommandExitCode(outcome_);
}

std::string CurrentDirectory() {
  std::error_code error;
  // With the error_code overload a deleted or unreadable directory gives an empty string instead
  // of an exception.
  std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : platform::Utf8Path(path);
}

}  // namespace meshmend
