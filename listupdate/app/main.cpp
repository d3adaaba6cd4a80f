// rosterfix: adds a theater's line to the simulator's theater.lst or removes it.
#include <cstdio>
#include <string>
#include <string_view>

#include "listupdate/command_line.h"
#include "listupdate/form1.h"
#include "listupdate/list_files.h"
#include "listupdate/updater_texts.h"
#include "platform/console.h"
#include "platform/printed_text.h"
#include "platform/process_signals.h"
#include "platform/wine_registry.h"

#ifdef THEATER_HAVE_QT
#include <QApplication>

#include "platform/qt_backend.h"
#include "platform/ui_choice.h"
#endif

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  // Taken before a QApplication could remove options it knows from argv.
  std::string commandLine = listupdate::JoinCommandLine(argc, argv);
  if (listupdate::IsHelpRequest(commandLine)) {
    std::fwrite(listupdate::kUsageText.data(), 1, listupdate::kUsageText.size(), stdout);
    return platform::FinishPrintedText(stdout, stderr, listupdate::kProgramName);
  }

  std::string prefix = platform::WinePrefix();
  platform::WineRegistry registry(prefix);
  listupdate::DiskListFiles files;
  auto toNative = [&prefix](std::string_view windowsPath) {
    return platform::NativeFromWindowsPath(windowsPath, prefix);
  };

#ifdef THEATER_HAVE_QT
  if (platform::ChooseUi(true) == platform::UiKind::Qt) {
    QApplication app(argc, argv);
    platform::QtMessages messages;
    return listupdate::Form1(messages, registry, files, toNative).Load(std::move(commandLine));
  }
#endif
  platform::ConsoleMessages messages;
  return listupdate::Form1(messages, registry, files, toNative).Load(std::move(commandLine));
}
