/*
 * Runs a table of display settings through QtDisplayOpens and compares each answer with the
 * expected one. For each row, QtEnvironment sets the process's variables, which the forked child
 * inherits, then Probe builds the arguments and asks. The old values return when the row's scope
 * ends.
 */
#include "platform/qt_display_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/dead_display.h"

namespace platform {
namespace {

// Qt's own variables for one case, the test's own put back after.
class QtEnvironment {
 public:
  // A null `qpa` unsets the variable, leaving the platform choice to Qt. WAYLAND_DISPLAY is
  // cleared so that a live Wayland session can't make a dead-display case open.
  QtEnvironment(const char* qpa, const std::string& display) {
    Save("QT_QPA_PLATFORM");
    Save("DISPLAY");
    Save("WAYLAND_DISPLAY");
    qpa ? ::setenv("QT_QPA_PLATFORM", qpa, 1) : ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  ~QtEnvironment() {
    for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  void Save(const char* name) {
    const char* value = std::getenv(name);
    // Copied, since a later setenv may invalidate getenv's pointer; nullopt keeps unset apart from
    // empty.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool Probe(std::vector<std::string> args) {
  // Inserted before any pointer is taken, as it moves the strings.
  args.insert(args.begin(), "probe");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The closing null isn't counted: "-platform offscreen" gives argc 3 and four entries.
  argv.push_back(nullptr);
  return QtDisplayOpens(static_cast<int>(args.size()), argv.data());
}

// Each of these would end the process if Qt tried it in the process itself.
TEST(QtDisplayProbe, TellsWhetherQtCanStartWithoutEndingTheProgram) {
  const std::string dead = testing_support::DeadDisplay();
  const struct {
    const char* what;
    const char* qpa;
    std::vector<std::string> args;
    bool opens;
  } cases[] = {
      {"the offscreen platform", "offscreen", {}, true},
      {"a display no server answers", nullptr, {}, false},
      {"the X platform named, no server", "xcb", {}, false},
      {"a platform plugin that does not exist", "no-such-platform", {}, false},
      {"-platform on the command line wins", "no-such-platform", {"-platform", "offscreen"}, true},
      {"-platform naming a missing plugin", "offscreen", {"-platform", "no-such-platform"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QtEnvironment environment(c.qpa, dead);
    EXPECT_EQ(Probe(c.args), c.opens);
  }
}

}  // namespace
}  // namespace platform
