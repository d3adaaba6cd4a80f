#pragma once
// meshmend in Qt 6 Widgets: the main window with the progress dialog, the start timer,
// the engine pumped on the window thread whenever it has something queued (the jobs run on
// their worker, so the window keeps handling its events), Abort, Close and modal message
// boxes.

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "elevtool/app/engine_pump.h"
#include "elevtool/app/qt_windows.h"
#include "elevtool/app/startup.h"
#include "platform/qt_backend.h"

class QEventLoop;

namespace meshmend {

/// Needs a QApplication.
class QtFrontEnd final : public FrontEnd {
 public:
  QtFrontEnd();
  ~QtFrontEnd() override;

  platform::Messages& Messages() override { return ownerless_; }
  bool CreateMainWindow() override;
  void SetTitle(std::string_view title) override;
  void Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) override;

  /// How long the start timer waits before the first job.
  void SetStartDelay(std::chrono::milliseconds delay) { startDelay_ = delay; }
  /// Boxes of the jobs go to `messages` instead of modal boxes (tests).
  void SetJobMessages(platform::Messages* messages) { jobMessages_ = messages; }
  /// Called on the window thread whenever a stage begins, after the dialog shows it (tests).
  void SetStageObserver(std::function<void(const std::string&)> observer) { onStage_ = std::move(observer); }

  MainWindow* Window() const { return window_.get(); }

 private:
  class DialogProgress;

  /// Closes the window once the run has ended, and ends the run's loop.
  void EndRun(QEventLoop& loop);

  platform::QtMessages ownerless_;
  std::unique_ptr<MainWindow> window_;
  std::chrono::milliseconds startDelay_ = kStartTimerDelay;
  platform::Messages* jobMessages_ = nullptr;
  std::function<void(const std::string&)> onStage_;

  EnginePump* pump_ = nullptr;  // the run in progress
};

/// The whole program in Qt; returns the exit code. Without `displayOpens` no QApplication
/// is made: start-up ends where the main window cannot be created, its box on stderr.
int RunQtMeshmend(int& argc, char** argv, const CommandLine& command, const StartupEnvironment& environment,
                  bool displayOpens = true);

}  // namespace meshmend
