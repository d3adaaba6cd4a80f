// rosterfix: adds a theater's line to the simulator's theater.lst or removes it.
#include <cstdio>
#include <string>
#include <string_view>

#include "listupdate/command_line.h"
#include "listupdate/form1.h"
#include "listupdate/list_files.h"
#include "platform/console.h"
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
    std::fputs(listupdate::kUsageText.data(), stdout);
    return listupdate::kExitOk;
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
