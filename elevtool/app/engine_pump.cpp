/*
 * Runs the engine's queued work on the window thread and closes the run once, whether the engine
 * finishes or Abort comes before the start.
 */
#include "elevtool/app/engine_pump.h"

#include <chrono>

#include "elevtool/job_engine.h"

namespace meshmend {

void EnginePump::Start() {
  if (ended_ || engine_ == nullptr) return;
  started_ = true;
  engine_->Start();
  Pump();
}

void EnginePump::Pump() {
  if (ended_ || engine_ == nullptr) return;
  if (pumping_) {
    pumpAgain_ = true;
    return;
  }
  pumping_ = true;
  bool running;
  do {
    pumpAgain_ = false;
    // Cleared before the engine is pumped: a wake that comes during the pump then queues another,
    // so its work is not left lying.
    pumpQueued_ = false;  // what is queued from here on asks for another pump
    running = engine_->Pump(std::chrono::milliseconds(0));
  } while (running && pumpAgain_);
  pumping_ = false;
  if (!running || engine_->Finished()) End();
}

void EnginePump::PressAbort() {
  if (ended_) return;
  if (!started_ || engine_ == nullptr) {
    End();
    return;
  }
  engine_->Abort();
}

void EnginePump::End() {
  if (ended_) return;
  // Set before the callback, so that an End called while the windows close returns at once.
  ended_ = true;
  if (endRun_) endRun_();
}

}  // namespace meshmend
