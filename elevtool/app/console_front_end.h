#pragma once
// meshmend on a terminal or in a pipe: the theater directory in place of the window title,
// the stage title, counter and a progress bar on stderr, message boxes printed as
// "caption: text" without waiting, and Ctrl-C as the Abort button (a second Ctrl-C ends
// the program at once).

#include <chrono>
#include <cstdio>
#include <string>

#include "elevtool/app/startup.h"
#include "platform/console.h"

namespace meshmend {

class ConsoleFrontEnd final : public FrontEnd {
 public:
  explicit ConsoleFrontEnd(std::FILE* out = stderr);

  platform::Messages& Messages() override { return messages_; }
  bool CreateMainWindow() override { return true; }
  void SetTitle(std::string_view title) override { title_ = title; }
  void Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) override;

  /// How long the start timer waits before the first job.
  void SetStartDelay(std::chrono::milliseconds delay) { startDelay_ = delay; }

 private:
  std::FILE* out_;
  platform::ConsoleMessages messages_;
  platform::ConsoleProgress progress_;
  std::string title_;
  std::chrono::milliseconds startDelay_{1000};
};

}  // namespace meshmend
