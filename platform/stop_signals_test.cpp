#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/stop_signal_sending.h"

namespace platform {
namespace {

using testing_support::SendStopSignal;

// Each case runs in a child of its own: the signal mask, the dispositions and the watcher
// are the process's.

// Exit 0 when three signals reach the policy in the order sent, all on one thread that is
// neither the caller nor a busy worker.
[[noreturn]] void SendThreeWhileAWorkerIsBusy() {
  std::mutex lock;
  std::vector<StopSignal> seen;
  std::vector<std::thread::id> threads;
  std::atomic<bool> done{false};
  StopSignals signals([&](StopSignal signal) {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(signal);
    threads.push_back(std::this_thread::get_id());
  });
  // A worker that never makes a system call must not keep a signal from the policy.
  std::thread busy([&] {
    while (!done.load()) {
    }
  });
  const std::thread::id worker = busy.get_id();
  SendStopSignal(SIGINT);
  SendStopSignal(SIGTERM);
  SendStopSignal(SIGINT);
  done = true;
  busy.join();
  const bool inOrder = seen == std::vector<StopSignal>{StopSignal::Interrupt, StopSignal::Terminate, StopSignal::Interrupt};
  const bool offTheWorkers = threads.size() == 3 && threads[0] != std::this_thread::get_id() && threads[0] != worker &&
                             threads[1] == threads[0] && threads[2] == threads[0];
  std::_Exit(inOrder && offTheWorkers && StopSignals::Taken() == 3 ? 0 : 1);
}

TEST(StopSignalsDeathTest, EachSignalReachesThePolicyInTurnOnAThreadNoWorkerHolds) {
  EXPECT_EXIT(SendThreeWhileAWorkerIsBusy(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(StopExitCode(StopSignal::Interrupt), 130);
  EXPECT_EQ(StopExitCode(StopSignal::Terminate), 143);
}

TEST(StopSignalsDeathTest, AThreadStartedBeforeTheWatchPassesItsSignalsOn) {
  EXPECT_EXIT(
      {
        std::atomic<bool> done{false};
        std::thread early([&] {
          while (!done.load()) std::this_thread::yield();
        });
        std::atomic<int> terminations{0};
        {
          StopSignals signals([&](StopSignal signal) {
            if (signal == StopSignal::Terminate) terminations.fetch_add(1);
          });
          const unsigned before = StopSignals::Taken();
          pthread_kill(early.native_handle(), SIGTERM);  // still unblocked there: its handler runs
          for (int waited = 0; waited < 10000 && StopSignals::Taken() == before; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        early.join();
        std::_Exit(terminations.load() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(StopSignalsDeathTest, APolicyEndsTheProgramAtOnceWithItsCodeAndLine) {
  EXPECT_EXIT(
      {
        std::atomic<int> count{0};
        StopSignals signals([&](StopSignal) {
          if (count.fetch_add(1) >= 1) EndProcessNow(7, "stopped\n");
        });
        SendStopSignal(SIGINT);  // the first only asks
        if (count.load() != 1) std::_Exit(1);
        SendStopSignal(SIGINT);
        std::_Exit(2);
      },
      testing::ExitedWithCode(7), "^stopped\n$");
}

TEST(StopSignalsDeathTest, OnceItEndsTheSignalsEndTheProgramAsBefore) {
  EXPECT_EXIT(
      {
        { StopSignals signals([](StopSignal) { std::_Exit(1); }); }
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (sigismember(&mask, SIGINT) || sigismember(&mask, SIGTERM)) std::_Exit(2);
        ::kill(::getpid(), SIGTERM);
        for (;;) pause();
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace platform
