// rosterfix: adds a theater's line to the simulator's theater.lst or removes it. It has no
// window of its own: on Windows its messages are the system's boxes (THEATER_UI=console:
// the console's lines), elsewhere it never opens a display and they go to the console.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "listupdate/command_line.h"
#include "listupdate/list_files.h"
#include "listupdate/list_update_run.h"
#include "listupdate/updater_texts.h"
#include "platform/command_line_join.h"
#include "platform/console.h"
#include "platform/printed_text.h"
#include "platform/process_signals.h"
#include "platform/program_start.h"
#include "platform/system_registry.h"
#ifdef _WIN32
#include "platform/ui_choice.h"
#include "platform/win32_desktop.h"
#include "platform/win32_messages.h"
#endif

int main(int argc, char** argv) {
  platform::StartProgram(argc, argv);
  platform::IgnoreFileSizeSignal();
  std::string commandLine = platform::JoinCommandLine(argc, argv, listupdate::kArgumentQuoting);
  const platform::OwnRequests own = listupdate::FindOwnWords(commandLine);
  if (own.help) {
    std::fwrite(listupdate::kUsageText.data(), 1, listupdate::kUsageText.size(), stdout);
    return platform::FinishPrintedText(stdout, stderr, listupdate::kProgramName);
  }
  if (own.version) {
    std::fprintf(stdout, "%.*s\n", static_cast<int>(listupdate::kVersionText.size()), listupdate::kVersionText.data());
    return platform::FinishPrintedText(stdout, stderr, listupdate::kProgramName);
  }

  const platform::SimulatorSystem simulator = platform::OpenSimulatorSystem();
  listupdate::DiskListFiles files;
  platform::ConsoleMessages consoleMessages;
  platform::Messages* messages = &consoleMessages;
#ifdef _WIN32
  // Boxes without an owner: there is no window before them.
  platform::Win32Messages boxes;
  if (platform::ChooseWin32Ui(listupdate::kProgramName, platform::WindowsCanBeShown) == platform::UiStart::Win32)
    messages = &boxes;
#endif
  auto sayLine = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return listupdate::ListUpdateRun(*messages, *simulator.registry, files, simulator.paths, sayLine)
      .Run(std::move(commandLine));
}
