// rosterfix.exe with its Win32 boxes (THEATER_UI=win32), driven as a user would: each box
// read back and confirmed, then the run's exit code and what it left of theater.lst.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "listupdate/updater_texts.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "platform/testing/failure_text.h"
#include "platform/testing/program_run.h"
#include "platform/testing/registry_setup.h"
#include "platform/testing/running_program_win32.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/win32_window_driver.h"
#include "terrain/testing/file_states.h"

namespace {

using namespace std::chrono_literals;
using platform::MessageIcon;
using testing_support::FilesBelow;
using testing_support::ProgramRun;
using testing_support::RegistryValue;

// Long enough for Wine to start a program and make its first window on a loaded machine.
constexpr auto kWait = 60s;
constexpr const char* kV4Key = "Software\\Brightvale\\Vantor\\4.0";

const std::string kRosterfix = testing_support::ProgramPath(THEATER_BINARY_DIR "/listupdate/app", "rosterfix");

// Creates missing parent folders first, so a case can name a path in a tree it has just cleared.
// Binary mode keeps each CR LF as given, and the temporary stream closes at the end of the
// statement, so a snapshot taken next sees the whole file.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lets an expected file state be computed from the bytes a list should hold, without writing them
// to disk.
std::string Md5(std::string_view bytes) {
  return testing_support::Md5Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A box the run must show: its caption, text and icon.
struct Box {
  std::string caption;
  std::string text;
  MessageIcon icon;
};

// Gives each test its own temporary folder with the installation below it. The registry value and
// the list are left to the test, since its cases differ in whether they exist.
class RosterfixWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
    std::filesystem::create_directories(prefix);
  }

  // THEATER_UI=win32 asks for the boxes, where the console tests ask for lines on stderr.
  testing_support::ProgramStart Start(const std::vector<std::string>& args) const {
    testing_support::ProgramStart start;
    start.program = kRosterfix;
    start.args = args;
    start.env = {"WINEPREFIX=" + prefix, "THEATER_UI=win32"};
    return start;
  }

  // Each path below is built from the one before it, so the order of these members is also their
  // order of initialisation and must stay.
  testing_support::TempDir dir;
  std::string prefix = dir / "prefix";
  std::string install = platform::JoinPath(prefix, "Games/Vantor");
  std::string list = platform::JoinPath(install, listupdate::kListName);
};

TEST_F(RosterfixWin32, EachRunShowsItsBoxesAndEndsAsItsConsoleFormWould) {
  const std::string before = "Korea\r\nBalkans\r\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool registry;  // the installation's value is set
    bool listThere;
    // In the order they must appear. With an empty list, an unexpected box would hold the run open
    // until the wait for its end fails.
    std::vector<Box> boxes;
    int exitCode;
    std::optional<std::string> after;  // nothing: every file as it was
  } cases[] = {
      {"a bad edition", {"XX", "+", "line"}, true, true,
       {{std::string(listupdate::kErrorTitle), std::string(listupdate::kNoEdition), MessageIcon::Error}}, 1, {}},
      {"no sign", {"V4"}, true, true,
       {{std::string(listupdate::kErrorTitle), std::string(listupdate::kNoSign), MessageIcon::Error}}, 1, {}},
      {"no installation in the registry", {"V4", "+", "Isle"}, false, true,
       {{std::string(listupdate::kErrorTitle), std::string(listupdate::kV4Missing), MessageIcon::Error}}, 1, {}},
      {"no theater.lst", {"V4", "+", "Isle"}, true, false,
       {{std::string(listupdate::kErrorTitle),
         platform::FormatText(listupdate::kListReadFailed,
                {list, testing_support::FailureText(ENOENT, testing_support::kFileNotFound)}),
         MessageIcon::Error}},
       1, {}},
      {"the version, then the edit", {"V4", "+", "version"}, true, true,
       {{std::string(listupdate::kVersionText), platform::FormatText(listupdate::kVersionBox, {listupdate::kVersionText}),
         MessageIcon::Information}},
       0, before + "version\r\n"},
      {"an addition", {"V4", "+", "My", "Theater"}, true, true, {}, 0, before + "My Theater\r\n"},
      {"a removal", {"V4", "-", "KOREA"}, true, true, {}, 0, "Balkans\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case left before anything is set up again, so an edited list or a stray
    // file cannot carry over.
    std::filesystem::remove_all(prefix);
    std::optional<testing_support::RegistrySetup> registry;
    registry.emplace(prefix, c.registry ? std::vector<RegistryValue>{{kV4Key, "baseDir", install}}
                                        : std::vector<RegistryValue>{});
    ASSERT_TRUE(registry->Ok());
    std::filesystem::create_directories(install);
    if (c.listThere) WriteFile(list, before);
    // A second list outside the installation: an edit that went to the wrong theater.lst would
    // show up in the final comparison.
    WriteFile(prefix + "/elsewhere/theater.lst", "Lake\r\n");
    // Taken after the last fixture write and before the program starts, so every later difference
    // is the run's doing. An edit replaces only the list's hash: for the removal, that of
    // "Balkans\r\n" alone. A leftover temporary file would therefore fail the case too.
    testing_support::FileStates expected = FilesBelow(prefix);
    if (c.after) expected["Games/Vantor/theater.lst"].md5 = Md5(*c.after);

    // StartProgram gives back the finished run, so it is handed over as a callable while the test
    // answers the boxes. The lambda holds its own copy of the start settings.
    testing_support::RunningProgram program([start = Start(c.args)] { return testing_support::StartProgram(start); },
                                            kWait);
    // A run without a box may be over before its process is seen; one with boxes waits.
    ASSERT_TRUE(program.Process() != 0 || (c.boxes.empty() && program.Ended())) << "rosterfix.exe did not start";
    // Each box blocks the run until it is confirmed, so they are answered one at a time; the edit
    // in the "version" case comes only after its box is closed.
    for (const Box& box : c.boxes) {
      // A box is known by its process, not its title alone: "Error" is anyone's caption.
      HWND shown = testing_support::WaitForWindow(box.caption, kWait, program.Process());
      ASSERT_NE(shown, nullptr) << "no box titled " << box.caption;
      EXPECT_EQ(testing_support::MessageBoxText(shown), box.text);
      EXPECT_EQ(testing_support::MessageBoxIconOnScreen(shown, 10s), std::optional<MessageIcon>(box.icon));
      // A failed click ends the test here, as the program would go on waiting for an answer.
      ASSERT_TRUE(testing_support::ClickButton(shown, IDOK));
    }
    // Waited for only once every expected box is confirmed, since the exit code and the final
    // files exist only then.
    const std::optional<ProgramRun> ended = program.Finish(kWait);
    ASSERT_TRUE(ended) << "rosterfix.exe did not end";
    const ProgramRun& run = *ended;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "") << "the boxes said it all";
    // Compares the whole tree, not just the list, so failing cases also prove that nothing was
    // created, such as a theater.lst where there was none.
    EXPECT_EQ(testing_support::Differences(expected, FilesBelow(prefix)), "");
  }
}

}  // namespace
