// The window loop and the queued progress: updates from another thread reach the display
// on the loop's thread, in the order they were made; a waiting box returns its answer.
#include "elevtool/app/window_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "elevtool/app/queued_progress.h"
#include "platform/recording.h"

namespace meshmend {
namespace {

using namespace std::chrono_literals;

// A recording display that also notes whether every call came on the expected thread.
class ThreadCheckedProgress final : public platform::Progress {
 public:
  // The comma runs the thread check before the call is passed on to the recorder.
  void Begin(std::string_view title, int range) override { Note(), inner.Begin(title, range); }
  void SetPosition(int position) override { Note(), inner.SetPosition(position); }
  void Step() override { Note(), inner.Step(); }
  void SetText(platform::ProgressField field, std::string_view text) override { Note(), inner.SetText(field, text); }
  bool CancelRequested() override { return false; }
  void Note() {
    if (std::this_thread::get_id() != expected) offThread = true;
  }
  platform::RecordingProgress inner;
  std::thread::id expected;
  bool offThread = false;
};

// The worker starts from inside the running loop, reports progress, asks a question and then ends
// the loop. The results are read after the join, when nothing else writes them.
TEST(WindowLoop, WorkerUpdatesArriveOnTheLoopThreadInOrder) {
  WindowLoop loop;
  ThreadCheckedProgress display;
  display.expected = std::this_thread::get_id();
  QueuedProgress progress(loop, display);
  platform::RecordingMessages boxes;
  QueuedMessages messages(loop, boxes, /*waitForAnswer=*/true);
  boxes.answers.push_back(platform::MessageAnswer::No);

  progress.Begin("before", 3);  // on the window thread: applied at once
  EXPECT_EQ(display.inner.events.size(), 1u);

  platform::MessageAnswer answer = platform::MessageAnswer::Ok;
  // Declared outside the timer's task so that the thread object outlives it and can be joined once
  // the loop has ended.
  std::thread worker;
  // The timer fires only inside Run, so by then the loop has an owner and IsCurrent is false on
  // the worker.
  loop.PostAfter(20ms, [&] {
    worker = std::thread([&] {
      progress.Begin("Calculating L1 Normals - Tiles:", 512);
      for (int i = 0; i < 200; ++i) progress.SetPosition(i);
      progress.SetText(platform::ProgressField::Counter, "199");
      answer = messages.Show("c", "t", platform::MessageIcon::Error, platform::MessageButtons::YesNo);
      // Quit is posted, not called: Run looks at the quit flag before its queue, so a direct call
      // could leave earlier tasks unrun.
      loop.Post([&] { loop.Quit(); });
    });
  });
  loop.Run({});
  worker.join();

  EXPECT_FALSE(display.offThread);
  // The answer started as Ok, so No can only have come from the box.
  EXPECT_EQ(answer, platform::MessageAnswer::No);
  // One begin before the loop, one from the worker, 200 positions and one text make 203. Positions
  // fill indexes 2 to 201, hence "pos 199" at 201.
  ASSERT_EQ(display.inner.events.size(), 1u + 1u + 200u + 1u);
  EXPECT_EQ(display.inner.events[1], "begin Calculating L1 Normals - Tiles: 512");
  EXPECT_EQ(display.inner.events[201], "pos 199");
  ASSERT_EQ(boxes.shown.size(), 1u);
}

TEST(WindowLoop, TimersWaitTheirTimeAndIdleRunsMeanwhile) {
  WindowLoop loop;
  std::atomic<int> idles{0};
  auto start = WindowLoop::Clock::now();
  WindowLoop::Clock::duration fired{};
  loop.PostAfter(120ms, [&] {
    fired = WindowLoop::Clock::now() - start;
    loop.Quit();
  });
  // A 10 ms tick leaves room for about twelve idle calls in 120 ms; asking for three tolerates a
  // slow machine.
  loop.Run([&] { ++idles; }, 10ms);
  EXPECT_GE(fired, 120ms);
  EXPECT_GE(idles.load(), 3);
}

TEST(WindowLoop, BoxesThatNeverBlockReturnAtOnceAndShowLater) {
  WindowLoop loop;
  platform::RecordingMessages boxes;
  QueuedMessages messages(loop, boxes, /*waitForAnswer=*/false);
  std::thread worker([&] {
    EXPECT_EQ(messages.Show("L2 Read Error", "L2 error", platform::MessageIcon::Error, platform::MessageButtons::Ok),
              platform::MessageAnswer::Ok);
    // Queued behind whatever the worker posted before it, so a waiting box is shown before the
    // loop ends.
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run({});
  worker.join();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "L2 error");
}

}  // namespace
}  // namespace meshmend
