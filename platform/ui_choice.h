#pragma once
// Which front end a program starts. On Linux: THEATER_UI=console|qt, else Qt when it was
// built and a display is present, else the console. On Windows: THEATER_UI=console|win32,
// the Win32 windows by default. A desktop front end holds only when it can show a window:
// one that cannot start gives way to the console, never ends the program.

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

enum class UiKind { Console, Qt };

/// The front end to use; `qtBuilt` tells whether the program has a Qt front end at all.
UiKind ChooseUi(bool qtBuilt);

/// Tells whether Qt can open its display, given main's argc and argv (see
/// qt_display_probe.h); null where the program has no Qt front end.
using QtDisplayCheck = bool (*)(int argc, char** argv);

/// What a program does when THEATER_UI=qt names Qt and Qt's display does not open.
enum class AskedQtFails {
  UseConsole,  ///< the console, as when Qt was only the default
  Report,      ///< UiStart::QtCannotStart: the program reports it its own way
};

enum class UiStart {
  Console,        ///< the console
  Qt,             ///< Qt, whose display opens
  QtCannotStart,  ///< THEATER_UI=qt, Qt's display does not open, AskedQtFails::Report
  Win32,          ///< the Win32 windows (Windows only)
};

/// The one line told when Qt gives way to the console: "%s" the program, then what Qt was
/// given to open (e.g. "DISPLAY=:97").
inline constexpr std::string_view kConsoleInsteadOfQt = "%s: no display could be opened (%s); using the console";

/// ChooseUi, where a choice of Qt is checked with `displayOpens` (asked only then). When the
/// display does not open: the console, with kConsoleInsteadOfQt naming `program` on `err`,
/// or QtCannotStart (no line) for THEATER_UI=qt under AskedQtFails::Report. Call before any
/// thread exists: the check forks.
UiStart ChooseStartableUi(std::string_view program, QtDisplayCheck displayOpens, int argc, char** argv,
                          AskedQtFails askedQtFails = AskedQtFails::UseConsole, std::FILE* err = stderr);

/// The one line told when the Win32 windows give way to the console: "%s" the program.
inline constexpr std::string_view kConsoleInsteadOfWin32 = "%s: no window can be shown here; using the console";

/// Tells whether this session can show a window (false under Wine without a display).
using WindowsCheck = bool (*)();

/// The Windows build's choice: THEATER_UI=console the console; anything else the Win32
/// windows when `windowsCanBeShown` says so (asked only then), else the console with
/// kConsoleInsteadOfWin32 naming `program` on `err`.
UiStart ChooseWin32Ui(std::string_view program, WindowsCheck windowsCanBeShown, std::FILE* err = stderr);

/// kConsoleInsteadOfQt filled in for `program` from the environment.
std::string ConsoleInsteadOfQtLine(std::string_view program);

}  // namespace platform
