#pragma once
// Whether Qt can open its display, found out without risking the program: Qt ends the
// process when its platform cannot start (a stale DISPLAY, no server, a missing plugin).

namespace platform {

/// True when a QGuiApplication made from `argc`/`argv` (so "-platform" and QT_QPA_PLATFORM
/// count as for the real one) starts and has a screen, tried in a forked child that is
/// given 10 seconds. Call before any thread exists and before any QApplication.
bool QtDisplayOpens(int argc, char** argv);

}  // namespace platform
