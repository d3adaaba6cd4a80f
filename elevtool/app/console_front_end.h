#pragma once
// meshmend on a terminal or in a pipe: the theater directory in place of the window title,
// the stage title, counter and a progress bar on stderr, message boxes printed as
// "caption: text" without waiting, and Ctrl-C as the Abort button (a second Ctrl-C ends
// the program at once).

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

 private:
  std::FILE* out_;
  platform::ConsoleMessages messages_;
  platform::ConsoleProgress progress_;
  std::string title_;
};

}  // namespace meshmend
