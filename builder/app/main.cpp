// lodforge: builds a theater's derived levels and far tiles from its level 2, in a dialog
// or on the console.

#include <string_view>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/console_dialog.h"
#include "builder/app/lodforge_options.h"
#include "builder/builder_command_line.h"
#include "platform/path_mapper.h"
#include "platform/process_signals.h"
#include "platform/ui_choice.h"
#include "platform/wine_registry.h"

#ifdef THEATER_WITH_QT
#include "builder/app/qt_build_dialog.h"
#include "platform/qt_display_probe.h"
constexpr platform::QtDisplayCheck kQtDisplayCheck = platform::QtDisplayOpens;
#else
constexpr platform::QtDisplayCheck kQtDisplayCheck = nullptr;
#endif

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  builder::BuilderCommandLine line = builder::ParseBuilderCommandLine(args);
  if (auto done = lodforge::HandleOwnOptions(line, stdout, stderr)) return *done;
  // While the process has its one thread: whether Qt's display opens is tried in a child.
  const platform::UiStart ui = platform::ChooseStartableUi(lodforge::kProgramName, kQtDisplayCheck, argc, argv);

  const std::string prefix = platform::WinePrefix();
  platform::WineRegistry registry(prefix);
  const platform::PathMapper toNative(prefix);
#ifdef THEATER_WITH_QT
  if (ui == platform::UiStart::Qt) return lodforge::RunQtBuilder(argc, argv, line, registry, toNative);
#endif
  (void)ui;
  if (auto refused = lodforge::RefuseConsoleWithoutAuto(line, stderr)) return *refused;
  return lodforge::RunConsoleBuilder(line, registry, toNative);
}
