#include "elevtool/app/console_front_end.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/cancel_line.h"
#include "elevtool/app/console_stop.h"
#include "elevtool/app/summary_line.h"
#include "elevtool/job_engine.h"
#include "platform/terminal.h"
#include "platform/text_util.h"

namespace meshmend {

ConsoleFrontEnd::ConsoleFrontEnd(std::FILE* out) : out_(out), messages_(out, &progress_), progress_(out) {}

void ConsoleFrontEnd::Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) {
  const RunTarget target = TargetOf(settings, theater);
  const elevtool::RunSettings given = settings;  // the jobs change them as they go
  elevtool::RunOutputs outputs;
  std::atomic<bool> lineShown{false};
  // The second signal: no file is made or renamed from here on, the temporaries go, and
  // the line names what the renames before it replaced.
  ConsoleStop stop([&](platform::StopSignal first) {
    const std::string line = CancelLine(target, outputs.Seal());
    std::string words;
    if (!lineShown.exchange(true)) {
      const bool terminal = platform::IsTerminal(out_);  // a progress bar may hold the line
      words = (terminal ? "\n" : "") + line + "\n";
    }
    std::fflush(out_);
    // Written past every other thread's output, which may still be coming.
    platform::EndProcessNow(platform::StopExitCode(first), words);
  });
  std::fprintf(out_, "%.*s%s\n", static_cast<int>(kConsoleTheaterLine.size()), kConsoleTheaterLine.data(),
               title_.c_str());
  for (const platform::PathNote& note : elevtool::DiscoveryNotes(theater))
    std::fprintf(out_, "%s\n", note.text.c_str());
  std::fflush(out_);

  elevtool::JobOptions options;
  options.outputs = &outputs;
  std::optional<platform::StopSignal> stoppedBy;
  using Clock = std::chrono::steady_clock;
  bool started = false;
  Clock::time_point startedAt;
  {
    elevtool::JobEngine engine(settings, theater, elevtool::JobServices{messages_, progress_}, options);
    const auto startAt = Clock::now() + kStartTimerDelay;
    constexpr auto kTick = std::chrono::milliseconds(50);
    for (;;) {
      if (!stoppedBy && stop.First()) {
        stoppedBy = stop.First();
        // A stop before the start timer fires ends the program before any job.
        if (!started) break;
        engine.Cancel();
      }
      if (!started && Clock::now() >= startAt) {
        started = true;
        startedAt = Clock::now();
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
    NoteOutcome(engine.Outcome());
  }  // the worker has ended: what was replaced is all there will be
  progress_.Finish();  // whatever is printed next starts on a line of its own
  if (!stoppedBy) stoppedBy = stop.First();  // came as the run ended
  if (!stoppedBy) {
    if (!started) return;
    const std::chrono::duration<double> took = Clock::now() - startedAt;
    const RunSummary summary{given, theater.theaterDir, target, outputs.Replaced(), Outcome(), took.count()};
    if (!lineShown.exchange(true)) progress_.SetText(platform::ProgressField::Description, SummaryLine(summary));
    return;
  }
  stopExitCode_ = platform::StopExitCode(*stoppedBy);
  const std::string line = CancelLine(target, outputs.Replaced());
  if (!lineShown.exchange(true)) progress_.SetText(platform::ProgressField::Description, line);
}

}  // namespace meshmend
