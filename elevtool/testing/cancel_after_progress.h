#pragma once
// A progress for the passes' tests: records what is shown and turns cancelled after a
// given number of cancel queries, as an Abort pressed while a pass runs.

#include <atomic>
#include <string_view>

#include "platform/progress.h"
#include "platform/testing/recording.h"

namespace elevtool::testing_progress {

class CancelAfterProgress final : public platform::Progress {
 public:
  /// Never cancelled.
  CancelAfterProgress() = default;
  /// CancelRequested() answers false `queries` times, true from then on (0: at once).
  explicit CancelAfterProgress(long long queries) : left_(queries) {}

  void Begin(std::string_view title, int range) override { record.Begin(title, range); }
  void SetPosition(int position) override { record.SetPosition(position); }
  void Step() override { record.Step(); }
  void SetText(platform::ProgressField field, std::string_view text) override { record.SetText(field, text); }
  /// Safe from the pass's threads.
  bool CancelRequested() override {
    queries_.fetch_add(1);
    return left_.fetch_sub(1) <= 0;
  }

  /// How often the pass asked.
  long long Queries() const { return queries_.load(); }

  /// Every display call, as platform::RecordingProgress keeps them.
  platform::RecordingProgress record;

 private:
  static constexpr long long kNever = 1LL << 62;
  std::atomic<long long> left_{kNever};
  std::atomic<long long> queries_{0};
};

}  // namespace elevtool::testing_progress
