#pragma once
// What the system the tests run on can do for a program a test starts, so that a case that
// needs what Windows lacks is skipped there with the reason rather than run wrongly.

#include <gtest/gtest.h>

#include <string_view>

namespace testing_support {

enum class Ability {
  /// Pseudo-terminals for a program's stdin or stderr (ProgramStart::terminalInput,
  /// errTerminalColumns).
  Terminals,
  /// A size no file the program writes may reach (ProgramStart::fileSizeLimit).
  FileSizeLimit,
  /// Stop signals sent to a program, as a terminal's Ctrl-C or kill(1) sends them
  /// (stop_signal_sending.h). Wine hands no console control event to another process's
  /// handler, nor one sent to a process's own console, so Windows builds go without.
  StopSignals,
};

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

/// Whether this system has `ability`.
constexpr bool Has(Ability ability) {
  (void)ability;
  return !kWindows;
}

inline constexpr bool kHasTerminals = Has(Ability::Terminals);
inline constexpr bool kCanLimitFileSize = Has(Ability::FileSizeLimit);
inline constexpr bool kCanSendStopSignals = Has(Ability::StopSignals);

/// Why a case that needs `ability` cannot run here.
constexpr std::string_view Lack(Ability ability) {
  switch (ability) {
    case Ability::Terminals:
      return "Windows has no pseudo-terminal to give a program";
    case Ability::FileSizeLimit:
      return "Windows has no file-size limit (ulimit -f) for a program";
    case Ability::StopSignals:
      return "no console control event reaches a program's handler under Wine";
  }
  return "";
}

}  // namespace testing_support

/// Skips the running test, saying why, when this system lacks `ability`
/// (a testing_support::Ability).
#define THEATER_SKIP_WITHOUT(ability) \
  if (testing_support::Has(ability)) {                                      \
  } else                                                                     \
    GTEST_SKIP() << testing_support::Lack(ability)
