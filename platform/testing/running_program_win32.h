#pragma once
// A program of the test's own started on a thread of the test, so that the case can drive
// its windows and boxes meanwhile; however the case ends, the program does not outlive it.

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/testing/win32_window_driver.h"

namespace testing_support {

class RunningProgram {
 public:
  /// The exit code of a program that was still running when its case ended.
  static constexpr unsigned kAbandonedExitCode = 99;

  /// Starts `run` (which starts the program and waits for it) and waits up to `timeout` for
  /// the program's process to show among the test's children.
  RunningProgram(std::function<ProgramRun()> run, std::chrono::milliseconds timeout) {
    const std::vector<DWORD> known = ChildProcesses();
    run_ = std::async(std::launch::async, std::move(run));
    process_ = WaitForNewChild(known, timeout, [this] { return Ended(); });
  }
  /// A case that failed before the program ended cancels its boxes, then ends it.
  ~RunningProgram() {
    if (!Ended() && process_ != 0) {
      CancelDialogs(process_);
      if (run_.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        EndProgram(process_, kAbandonedExitCode);
    }
    if (run_.valid()) run_.wait();
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  /// The program's process id; 0 when it did not start or ended before it was seen.
  DWORD Process() const { return process_; }
  bool Ended() const { return !run_.valid() || run_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  /// How the program ended, waited for up to `timeout`; nullopt when it had not ended.
  std::optional<ProgramRun> Finish(std::chrono::milliseconds timeout) {
    if (run_.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return run_.get();
  }

 private:
  std::future<ProgramRun> run_;
  DWORD process_ = 0;
};

}  // namespace testing_support
