// meshmend: patches an installed theater's elevations and recalculates its normals, as its
// command line says, in a small progress window or on the console.

#include <optional>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/console_front_end.h"
#include "elevtool/app/own_options.h"
#include "elevtool/app/startup.h"
#include "platform/parallel.h"
#include "platform/process_signals.h"
#include "platform/program_start.h"
#include "platform/system_registry.h"
#include "platform/ui_choice.h"

#ifdef _WIN32
#include "elevtool/app/win32_front_end.h"
#include "platform/win32_desktop.h"
#endif

#ifdef THEATER_WITH_QT
#include "elevtool/app/qt_front_end.h"
#include "platform/qt_display_probe.h"
constexpr platform::QtDisplayCheck kQtDisplayCheck = platform::QtDisplayOpens;
#else
constexpr platform::QtDisplayCheck kQtDisplayCheck = nullptr;
#endif

int main(int argc, char** argv) {
  platform::StartProgram(argc, argv);
  platform::IgnoreFileSizeSignal();
  // Taken before Qt removes the options it knows from argv.
  const meshmend::CommandLine command{std::vector<std::string>(argv + 1, argv + argc)};
  // Help, version and a line that is not wholly understood end here: no file, no window.
  const std::optional<int> exitCode = command.Form() == meshmend::CommandForm::Subcommand
                                          ? meshmend::HandleSubcommandWords(command.args, stdout, stderr)
                                          : meshmend::HandleOwnWords(command.Line(), stdout, stderr);
  if (exitCode) return *exitCode;
  // While the process has its one thread: whether Qt's display opens is tried in a child.
  // Qt asked for by name and not to be had ends where a window cannot be created.
#ifdef _WIN32
  const platform::UiStart ui = platform::ChooseWin32Ui(meshmend::kProgramName, platform::WindowsCanBeShown);
#else
  const platform::UiStart ui = platform::ChooseStartableUi(meshmend::kProgramName, kQtDisplayCheck, argc, argv,
                                                           platform::AskedQtFails::Report);
#endif

  const platform::SimulatorSystem simulator = platform::OpenSimulatorSystem();
  meshmend::StartupEnvironment environment{*simulator.registry, simulator.paths, meshmend::CurrentDirectory()};
  const platform::ThreadLimit threads;  // THEATER_THREADS for every pass of the run
#ifdef THEATER_WITH_QT
  if (ui != platform::UiStart::Console)
    return meshmend::RunQtMeshmend(argc, argv, command, environment, ui == platform::UiStart::Qt);
#endif
#ifdef _WIN32
  if (ui == platform::UiStart::Win32) {
    meshmend::Win32FrontEnd frontEnd;
    return meshmend::RunMeshmend(command, frontEnd, environment);
  }
#endif
  (void)ui;
  meshmend::ConsoleFrontEnd frontEnd;
  return meshmend::RunMeshmend(command, frontEnd, environment);
}
