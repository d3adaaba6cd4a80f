// rosterfix.exe with its Win32 boxes (THEATER_UI=win32), driven as a user would: each box
// read back and confirmed, then the run's exit code and what it left of theater.lst.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "listupdate/updater_texts.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "platform/testing/failure_text.h"
#include "platform/testing/program_run.h"
#include "platform/testing/registry_setup.h"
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

void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Md5(std::string_view bytes) {
  return testing_support::Md5Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The process this test started from `exe` (a file name, "rosterfix.exe"), waited for up
// to `timeout`; 0 when none came. A box is known by its process, not its title alone:
// "Error" is anyone's caption.
DWORD ChildProcess(const wchar_t* exe, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    DWORD found = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
      PROCESSENTRY32W entry{};
      entry.dwSize = sizeof entry;
      for (BOOL more = ::Process32FirstW(snapshot, &entry); more && found == 0; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == ::GetCurrentProcessId() && ::lstrcmpiW(entry.szExeFile, exe) == 0)
          found = entry.th32ProcessID;
      ::CloseHandle(snapshot);
    }
    if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(20ms);
  }
}

// A box the run must show: its caption, text and icon.
struct Box {
  std::string caption;
  std::string text;
  MessageIcon icon;
};

// rosterfix.exe started on a thread of its own with the Win32 boxes; a case that fails
// before the program ends ends it, so that no box is left waiting for a click.
struct BoxedRun {
  std::future<ProgramRun> run;
  DWORD process = 0;
  ~BoxedRun() {
    if (!run.valid() || run.wait_for(0ms) == std::future_status::ready) return;
    if (process != 0) testing_support::EndProgram(process, 99);
    run.wait();
  }
};

class RosterfixWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
    std::filesystem::create_directories(prefix);
  }

  void Start(BoxedRun& boxed, const std::vector<std::string>& args) {
    testing_support::ProgramStart start;
    start.program = kRosterfix;
    start.args = args;
    start.env = {"WINEPREFIX=" + prefix, "THEATER_UI=win32"};
    boxed.run = std::async(std::launch::async, [start] { return testing_support::StartProgram(start); });
    boxed.process = ChildProcess(L"rosterfix.exe", kWait);
  }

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
    std::filesystem::remove_all(prefix);
    std::optional<testing_support::RegistrySetup> registry;
    registry.emplace(prefix, c.registry ? std::vector<RegistryValue>{{kV4Key, "baseDir", install}}
                                        : std::vector<RegistryValue>{});
    ASSERT_TRUE(registry->Ok());
    std::filesystem::create_directories(install);
    if (c.listThere) WriteFile(list, before);
    WriteFile(prefix + "/elsewhere/theater.lst", "Lake\r\n");
    testing_support::FileStates expected = FilesBelow(prefix);
    if (c.after) expected["Games/Vantor/theater.lst"].md5 = Md5(*c.after);

    BoxedRun boxed;
    Start(boxed, c.args);
    ASSERT_NE(boxed.process, 0u) << "rosterfix.exe did not start";
    for (const Box& box : c.boxes) {
      HWND shown = testing_support::WaitForWindow(box.caption, kWait, boxed.process);
      ASSERT_NE(shown, nullptr) << "no box titled " << box.caption;
      EXPECT_EQ(testing_support::MessageBoxText(shown), box.text);
      EXPECT_EQ(testing_support::MessageBoxIconOnScreen(shown, 10s), std::optional<MessageIcon>(box.icon));
      ASSERT_TRUE(testing_support::ClickButton(shown, IDOK));
    }
    ASSERT_EQ(boxed.run.wait_for(kWait), std::future_status::ready) << "rosterfix.exe did not end";
    const ProgramRun run = boxed.run.get();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "") << "the boxes said it all";
    EXPECT_EQ(testing_support::Differences(expected, FilesBelow(prefix)), "");
  }
}

}  // namespace
