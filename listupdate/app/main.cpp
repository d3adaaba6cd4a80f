// rosterfix: adds a theater's line to the simulator's theater.lst or removes it. It has no
// window of its own, so it never opens a display: its messages always go to the console.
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
  platform::ConsoleMessages messages;
  auto sayLine = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return listupdate::ListUpdateRun(messages, *simulator.registry, files, simulator.paths, sayLine)
      .Run(std::move(commandLine));
}
