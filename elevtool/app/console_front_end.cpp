#include "elevtool/app/console_front_end.h"

#include <algorithm>
#include <chrono>

#include "elevtool/app/app_texts.h"
#include "elevtool/job_engine.h"

namespace meshmend {

ConsoleFrontEnd::ConsoleFrontEnd(std::FILE* out) : out_(out), messages_(out), progress_(out) {}

void ConsoleFrontEnd::Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) {
  // The first Ctrl-C is Abort; one more ends the program as a finished run would.
  platform::ConsoleInterrupt::Install(kExitAfterRun);
  std::fprintf(out_, "%.*s%s\n", static_cast<int>(kConsoleTheaterLine.size()), kConsoleTheaterLine.data(),
               title_.c_str());
  std::fflush(out_);

  elevtool::JobEngine engine(settings, theater, elevtool::JobServices{messages_, progress_});
  using Clock = std::chrono::steady_clock;
  const auto startAt = Clock::now() + kStartTimerDelay;
  bool started = false;
  bool aborted = false;
  constexpr auto kTick = std::chrono::milliseconds(50);
  for (;;) {
    if (!aborted && platform::ConsoleInterrupt::Requested()) {
      // An abort before the start timer fires ends the program before any job.
      if (!started) break;
      aborted = true;
      engine.Abort();
    }
    if (!started && Clock::now() >= startAt) {
      started = true;
      engine.Start();
      if (engine.Finished()) break;  // refused before any job
    }
    auto wait = kTick;
    if (!started) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(startAt - Clock::now());
      wait = std::clamp(left, std::chrono::milliseconds(0), kTick);
    }
    if (!engine.Pump(wait)) break;
  }
}

}  // namespace meshmend
