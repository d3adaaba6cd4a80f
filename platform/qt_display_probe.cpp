#include "platform/qt_display_probe.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <vector>

#include "platform/child_probe.h"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kProbeLimit{10'000};

struct Arguments {
  int argc;
  char** argv;
};

// Qt's fatal start-up message would abort: the child leaves quietly with 1 instead.
void LeaveOnFatal(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) ::_exit(1);
}

int TryQt(void* context) {
  const auto* given = static_cast<const Arguments*>(context);
  // QGuiApplication may take options out of these: the caller's stay as they were.
  std::vector<char*> argv(given->argv, given->argv + given->argc);
  argv.push_back(nullptr);
  int argc = given->argc;
  qInstallMessageHandler(LeaveOnFatal);
  // Never destroyed: the child ends as soon as this returns.
  new QGuiApplication(argc, argv.data());
  return QGuiApplication::primaryScreen() != nullptr ? 0 : 1;
}

}  // namespace

bool QtDisplayOpens(int argc, char** argv) {
  Arguments given{argc, argv};
  return SucceedsInChild(TryQt, &given, kProbeLimit);
}

}  // namespace platform
