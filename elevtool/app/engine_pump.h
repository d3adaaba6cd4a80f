#pragma once
// The window thread's side of a run on the job engine, the same for every windowed front
// end: the start timer starts the run, the worker's wakes become pumps queued on the window
// thread one at a time, Abort and the close box abort it, and the front end's windows go
// once the run has ended. No UI here: the front end queues the pumps and closes its windows.

#include <atomic>
#include <functional>
#include <utility>

namespace elevtool {
class JobEngine;
}

namespace meshmend {

class EnginePump {
 public:
  /// `endRun` closes the front end's windows; called once, on the window thread. Made
  /// before the engine, so that it outlasts the engine's worker, which may still wake it
  /// while the engine shuts down.
  explicit EnginePump(std::function<void()> endRun) : endRun_(std::move(endRun)) {}
  /// The run's engine; nothing runs before it is given.
  void Attach(elevtool::JobEngine& engine) { engine_ = &engine; }

  /// The worker's wake, from any thread: true when the front end is to queue a pump on the
  /// window thread, false when one is on its way already (so the window's own events keep
  /// their turns however often the worker relays).
  bool TakeWake() { return !pumpQueued_.exchange(true); }

  /// The start timer: the first job begins.
  void Start();
  /// A queued pump: runs what the engine has queued. A modal box inside a job runs a loop
  /// of its own, which may take a queued pump meanwhile: that pump waits for the job to
  /// return rather than run a second command inside it.
  void Pump();
  /// Abort and the close box. Before the start timer fires no job has begun: the run just
  /// ends.
  void PressAbort();
  /// Ends the run at once (the windows close); further calls do nothing.
  void End();

  bool Started() const { return started_; }
  bool Ended() const { return ended_; }

 private:
  elevtool::JobEngine* engine_ = nullptr;
  std::function<void()> endRun_;
  bool started_ = false;
  bool ended_ = false;
  bool pumping_ = false;
  bool pumpAgain_ = false;
  std::atomic<bool> pumpQueued_{false};
};

}  // namespace meshmend
