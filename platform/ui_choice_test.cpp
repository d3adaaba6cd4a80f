/*
 * Tests the choice of front end with fake display checks in place of real ones, so no window
 * system is needed. Each row sets the environment through a scoped object, resets the shared
 * counter `checks`, and makes the choice with a temporary file as the error stream. It then
 * compares three things: the front end chosen, how often the check ran, and the exact text
 * printed. The counter is what proves that a check is not run when the environment already settles
 * on the console.
 */
#include "platform/ui_choice.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
// Windows has no setenv: _putenv_s sets a variable, and removes it when given "".
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
static int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#endif

namespace platform {
namespace {

// Sets the variables the choice reads for one case and puts the test's own back after.
class Environment {
 public:
  // A null argument removes the variable. QT_QPA_PLATFORM is removed unless given, since a value
  // from the tester's own session would otherwise show up in the fallback line.
  Environment(const char* ui, const char* display, const char* wayland, const char* qpa = nullptr) {
    Set("THEATER_UI", ui);
    Set("DISPLAY", display);
    Set("WAYLAND_DISPLAY", wayland);
    Set("QT_QPA_PLATFORM", qpa);
  }
  // A variable that was unset before is removed again rather than set to an empty text.
  ~Environment() {
    for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // stay valid after setenv.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Counts the calls of the fake checks below. They are plain functions, as the function pointer
// types demand, so the count has to live outside them; each loop sets it to 0 before its call.
int checks = 0;
bool Opens(int, char**) { return ++checks, true; }
bool DoesNotOpen(int, char**) { return ++checks, false; }

// What a program is told, and what it printed on its error stream.
struct Outcome {
  UiStart start;
  std::string err;
};

// Runs one choice and collects what it wrote. The temporary file takes the place of stderr, so the
// line can be compared byte for byte, newline included.
Outcome Start(QtDisplayCheck check, AskedQtFails asked = AskedQtFails::UseConsole) {
  std::FILE* err = std::tmpfile();
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  Outcome outcome{ChooseStartableUi("prog", check, 1, argv, asked, err), {}};
  // The file position is at the end after writing; without going back to the start, the loop would
  // read nothing.
  std::rewind(err);
  // `c` is an int so that EOF stays distinct from a byte of value 0xff.
  for (int c; (c = std::fgetc(err)) != EOF;) outcome.err.push_back(static_cast<char>(c));
  std::fclose(err);
  return outcome;
}

// With a stale DISPLAY=:97 the variables alone lead to Qt, the check runs once and fails, and the
// console is chosen with the fallback line. Report changes this only when THEATER_UI is "qt": then
// the result is QtCannotStart and nothing is printed. A null check stands for a program without
// Qt, so the count stays 0.
TEST(UiChoice, QtIsStartedOnlyWhenItsDisplayOpens) {
  const std::string fallback = "prog: no display could be opened (DISPLAY=:97); using the console\n";
  const struct {
    const char* what;
    const char* ui;
    const char* display;
    const char* wayland;
    QtDisplayCheck check;
    AskedQtFails asked;
    UiStart start;
    int checks;  // times the display was tried
    std::string err;
  } cases[] = {
      {"no display variable", nullptr, nullptr, nullptr, Opens, AskedQtFails::UseConsole, UiStart::Console, 0, ""},
      {"an empty DISPLAY", nullptr, "", nullptr, Opens, AskedQtFails::UseConsole, UiStart::Console, 0, ""},
      {"a display that opens", nullptr, ":97", nullptr, Opens, AskedQtFails::UseConsole, UiStart::Qt, 1, ""},
      {"a Wayland display", nullptr, nullptr, "wayland-0", Opens, AskedQtFails::UseConsole, UiStart::Qt, 1, ""},
      {"a stale DISPLAY", nullptr, ":97", nullptr, DoesNotOpen, AskedQtFails::UseConsole, UiStart::Console, 1,
       fallback},
      {"a stale DISPLAY, asked-for Qt reported", nullptr, ":97", nullptr, DoesNotOpen, AskedQtFails::Report,
       UiStart::Console, 1, fallback},
      {"console asked for", "console", ":97", nullptr, Opens, AskedQtFails::UseConsole, UiStart::Console, 0, ""},
      {"Qt asked for", "qt", nullptr, nullptr, Opens, AskedQtFails::UseConsole, UiStart::Qt, 1, ""},
      {"Qt asked for, no display", "qt", nullptr, nullptr, DoesNotOpen, AskedQtFails::UseConsole, UiStart::Console,
       1, "prog: no display could be opened (DISPLAY not set); using the console\n"},
      {"Qt asked for, stale DISPLAY", "qt", ":97", nullptr, DoesNotOpen, AskedQtFails::UseConsole, UiStart::Console,
       1, fallback},
      {"Qt asked for, reported", "qt", ":97", nullptr, DoesNotOpen, AskedQtFails::Report, UiStart::QtCannotStart, 1,
       ""},
      {"no Qt built", "qt", ":97", nullptr, nullptr, AskedQtFails::Report, UiStart::Console, 0, ""},
      {"an unknown front end", "win32", ":97", nullptr, DoesNotOpen, AskedQtFails::Report, UiStart::Console, 1,
       fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives until the end of this pass of the loop, so the variables are restored before the next
    // row sets its own.
    Environment environment(c.ui, c.display, c.wayland);
    checks = 0;
    Outcome outcome = Start(c.check, c.asked);
    EXPECT_EQ(outcome.start, c.start);
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(outcome.err, c.err);
  }
}

bool CanShow() { return ++checks, true; }
bool CannotShow() { return ++checks, false; }

// Only "console" avoids the check; "qt", "win32" and an unset variable all run it once, and its
// answer decides.
TEST(UiChoice, Win32WindowsAreTheDefaultWhereAWindowCanBeShown) {
  const std::string fallback = "prog: no window can be shown here; using the console\n";
  const struct {
    const char* ui;
    WindowsCheck check;
    UiStart start;
    int checks;
    std::string err;
  } cases[] = {
      {nullptr, CanShow, UiStart::Win32, 1, ""},
      {"win32", CanShow, UiStart::Win32, 1, ""},
      {"console", CanShow, UiStart::Console, 0, ""},
      {"qt", CanShow, UiStart::Win32, 1, ""},  // no Qt on Windows: the default
      {nullptr, CannotShow, UiStart::Console, 1, fallback},
      {"win32", CannotShow, UiStart::Console, 1, fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ui ? c.ui : "no THEATER_UI");
    // The display variables are removed as well, which shows that this choice does not depend on
    // them.
    Environment environment(c.ui, nullptr, nullptr);
    checks = 0;
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(ChooseWin32Ui("prog", c.check, err), c.start);
    std::rewind(err);
    std::string said;
    for (int ch; (ch = std::fgetc(err)) != EOF;) said.push_back(static_cast<char>(ch));
    std::fclose(err);
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(said, c.err);
  }
}

// The rows fix the order of the names and the ", " between them. An empty QT_QPA_PLATFORM is left
// out just like an unset one, and "DISPLAY not set" appears only when nothing else is listed. The
// expected text has no newline, as that is added when the line is printed.
TEST(UiChoice, TheFallbackLineNamesWhatQtWasGiven) {
  const struct {
    const char* display;
    const char* wayland;
    const char* qpa;
    const char* given;
  } cases[] = {
      {":97", nullptr, nullptr, "DISPLAY=:97"},
      {"remote:10.0", "wayland-1", nullptr, "WAYLAND_DISPLAY=wayland-1, DISPLAY=remote:10.0"},
      {nullptr, nullptr, "bogus", "QT_QPA_PLATFORM=bogus"},
      {":0", nullptr, "", "DISPLAY=:0"},
      {nullptr, nullptr, nullptr, "DISPLAY not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Environment environment("qt", c.display, c.wayland, c.qpa);
    EXPECT_EQ(ConsoleInsteadOfQtLine("lodforge"),
              std::string("lodforge: no display could be opened (") + c.given + "); using the console");
  }
}

}  // namespace
}  // namespace platform
