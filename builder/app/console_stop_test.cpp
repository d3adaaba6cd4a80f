#include "builder/app/console_stop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/testing/stop_signal_sending.h"

namespace lodforge {
namespace {

using testing_support::SendStopSignal;

// Each case runs in a child of its own: the signal watcher and its state are the process's.
TEST(ConsoleStopDeathTest, OutsideABuildASecondCtrlCOrASigtermEndsTheProgramWithItsLine) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  EXPECT_EXIT(
      {
        ConsoleStop::Install();
        ConsoleStop::SetStoppedLine("lodforge: cancelled; D is unchanged");
        SendStopSignal(SIGINT);  // the first is a press of Cancel for the dialog to take
        if (!ConsoleStop::Stopped() || ConsoleStop::StoppedExitCode() != 130) std::_Exit(1);
        SendStopSignal(SIGINT);
        std::_Exit(2);
      },
      testing::ExitedWithCode(130), "^lodforge: cancelled; D is unchanged\n$");
  EXPECT_EXIT(
      {
        ConsoleStop::Install();
        ConsoleStop::SetStoppedLine("first");
        ConsoleStop::SetStoppedLine("lodforge: cancelled; D is unchanged");
        SendStopSignal(SIGTERM);
        std::_Exit(2);
      },
      testing::ExitedWithCode(143), "^lodforge: cancelled; D is unchanged\n$");
}

TEST(ConsoleStopDeathTest, DuringABuildSignalsAreOnlyRecordedAndPressesTakenOneByOne) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  EXPECT_EXIT(
      {
        ConsoleStop::Install();
        {
          ConsoleStop::Building building;
          for (int signal : {SIGINT, SIGINT, SIGINT, SIGTERM}) SendStopSignal(signal);
          int presses = 0;
          while (ConsoleStop::TakeInterrupt()) ++presses;
          if (presses != 3 || !ConsoleStop::Terminated() || ConsoleStop::StoppedExitCode() != 143) std::_Exit(1);
        }
        // The build failed and the program waits where it may not see a request: a second
        // Ctrl-C ends it, with the code of the SIGTERM that came first.
        SendStopSignal(SIGINT);
        if (!ConsoleStop::TakeInterrupt()) std::_Exit(1);
        SendStopSignal(SIGINT);
        SendStopSignal(SIGINT);
        std::_Exit(2);
      },
      testing::ExitedWithCode(143), "");
  EXPECT_EXIT(
      {
        ConsoleStop::Install();
        {
          ConsoleStop::Building building;
          building.Succeeded();
        }
        // After a finished build the "unchanged" line would not be true: the program ends
        // by itself, with the finished build's exit code.
        for (int signal : {SIGINT, SIGINT, SIGTERM}) SendStopSignal(signal);
        std::_Exit(ConsoleStop::Stopped() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lodforge
