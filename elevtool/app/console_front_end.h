#pragma once
// meshmend on a terminal or in a pipe: the theater directory in place of the window title,
// the stage title, counter and a progress bar on stderr, message boxes printed as
// "caption: text" without waiting. Ctrl-C or SIGTERM stops the run: the level in hand is
// let go, nothing more is written, and one line says what was kept; the exit code is then
// 128 + the signal. A second signal ends the program at once, its temporaries removed.
// Any other run ends with one line saying what it did, or where it stopped and what it kept.

#include <cstdio>
#include <optional>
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
  int ExitCode(CommandForm form) const override {
    return stopExitCode_ ? *stopExitCode_ : FrontEnd::ExitCode(form);
  }

 private:
  std::FILE* out_;
  platform::ConsoleMessages messages_;
  platform::ConsoleProgress progress_;
  std::string title_;
  std::optional<int> stopExitCode_;  // 128 + the signal that stopped the run
};

}  // namespace meshmend
