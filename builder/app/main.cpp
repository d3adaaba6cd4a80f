// lodforge: builds a theater's derived levels and far tiles from its level 2, in a dialog
// or on the console.

#include <cstdio>
#include <string_view>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/console_dialog.h"
#include "builder/app/lodforge_options.h"
#include "builder/app/registry_dirs.h"
#include "builder/builder_command_line.h"
#include "platform/process_signals.h"
#include "platform/program_start.h"
#include "platform/system_registry.h"
#include "platform/ui_choice.h"

#ifdef _WIN32
#include "builder/app/win32_build_dialog.h"
#include "platform/text_util.h"
#include "platform/win32_desktop.h"
#endif

#ifdef THEATER_WITH_QT
#include "builder/app/qt_build_dialog.h"
#include "platform/qt_display_probe.h"
constexpr platform::QtDisplayCheck kQtDisplayCheck = platform::QtDisplayOpens;
#else
constexpr platform::QtDisplayCheck kQtDisplayCheck = nullptr;
#endif

int main(int argc, char** argv) {
  platform::StartProgram(argc, argv);
  platform::IgnoreFileSizeSignal();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  builder::BuilderCommandLine line = builder::ParseBuilderCommandLine(args);
  if (auto done = lodforge::HandleOwnOptions(line, stdout, stderr)) return *done;
  // While the process has its one thread: whether Qt's display opens is tried in a child.
#ifdef _WIN32
  const platform::UiStart ui = platform::ChooseWin32Ui(lodforge::kProgramName, platform::WindowsCanBeShown);
#else
  const platform::UiStart ui = platform::ChooseStartableUi(lodforge::kProgramName, kQtDisplayCheck, argc, argv);
#endif

  // The console builds only when told to: a line without /auto there is refused before
  // anything is read.
  if (ui != platform::UiStart::Qt && ui != platform::UiStart::Win32)
    if (auto refused = lodforge::RefuseConsoleWithoutAuto(line, stderr)) return *refused;

  const platform::SimulatorSystem simulator = platform::OpenSimulatorSystem();
  const lodforge::RegistryDirs registryDirs = lodforge::ReadRegistryDirs(*simulator.registry, simulator.paths);
  // Said before the folder chooser opens, so the user reads it before choosing; only a
  // directory taken from the registry has anything to say about it.
  if (line.theaterDir.empty()) lodforge::SayRegistryNotes(registryDirs, stderr);
#ifdef THEATER_WITH_QT
  if (ui == platform::UiStart::Qt) return lodforge::RunQtBuilder(argc, argv, line, registryDirs);
#endif
#ifdef _WIN32
  if (ui == platform::UiStart::Win32) {
    if (auto done = lodforge::RunWin32Builder(line, registryDirs)) return *done;
    // No dialog after all: the console, which builds only with /auto.
    std::fprintf(stderr, "%s\n", platform::FormatText(platform::kConsoleInsteadOfWin32, {lodforge::kProgramName}).c_str());
    if (auto refused = lodforge::RefuseConsoleWithoutAuto(line, stderr)) return *refused;
  }
#endif
  (void)ui;
  return lodforge::RunConsoleBuilder(line, registryDirs);
}
