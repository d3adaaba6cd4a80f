/*
 * Picks the front end from environment variables and, for a desktop one, from a check the caller
 * passes in. ChooseUi goes by the variables alone; ChooseStartableUi runs the display check only
 * when that answer is Qt, and ChooseWin32Ui makes the matching choice for Win32. A failed check
 * yields one line on `err` and the console, unless Qt was asked for by name and the caller wants
 * that reported.
 */
#include "platform/ui_choice.h"

#include <cstdlib>

#include "platform/text_util.h"

namespace platform {

static const char* Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

static bool QtAskedFor() {
  const char* ui = std::getenv("THEATER_UI");
  return ui != nullptr && std::string_view(ui) == "qt";
}

UiKind ChooseUi(bool qtBuilt) {
  if (const char* ui = std::getenv("THEATER_UI"); ui != nullptr) {
    std::string_view choice(ui);
    if (choice == "console") return UiKind::Console;
    // Asking for Qt skips the display variables; without a Qt build, "qt" falls through to the
    // default like an unknown name.
    if (choice == "qt" && qtBuilt) return UiKind::Qt;
  }
  if (!qtBuilt) return UiKind::Console;
  return (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) ? UiKind::Qt : UiKind::Console;
}

UiStart ChooseStartableUi(std::string_view program, QtDisplayCheck displayOpens, int argc, char** argv,
                          AskedQtFails askedQtFails, std::FILE* err) {
  if (ChooseUi(displayOpens != nullptr) == UiKind::Console) return UiStart::Console;
  if (displayOpens(argc, argv)) return UiStart::Qt;
  // ChooseUi answers Qt for the default too, so the variable is read again to tell the two apart.
  if (askedQtFails == AskedQtFails::Report && QtAskedFor()) return UiStart::QtCannotStart;
  const std::string line = ConsoleInsteadOfQtLine(program);
  std::fprintf(err, "%s\n", line.c_str());
  std::fflush(err);
  return UiStart::Console;
}

UiStart ChooseWin32Ui(std::string_view program, WindowsCheck windowsCanBeShown, std::FILE* err) {
  if (const char* ui = std::getenv("THEATER_UI"); ui != nullptr && std::string_view(ui) == "console")
    return UiStart::Console;
  if (windowsCanBeShown != nullptr && windowsCanBeShown()) return UiStart::Win32;
  const std::string line = FormatText(kConsoleInsteadOfWin32, {program});
  std::fprintf(err, "%s\n", line.c_str());
  std::fflush(err);
  return UiStart::Console;
}

// What Qt had to go by: the platform it was told to use and the displays it could open.
static std::string QtGiven() {
  std::string given;
  // This order is also the order in the printed line.
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = Set(name);
    if (value == nullptr) continue;
    if (!given.empty()) given += ", ";
    given += name;
    given += '=';
    given += value;
  }
  return given.empty() ? "DISPLAY not set" : given;
}

std::string ConsoleInsteadOfQtLine(std::string_view program) {
  return FormatText(kConsoleInsteadOfQt, {program, QtGiven()});
}

}  // namespace platform
