/*
 * Runs BuildDialog from start-up to its result against a fake window and, except in the registry
 * notes test, a scripted job, so no real window is needed. The usual path is Fixture::Start, which
 * feeds in the command line and initialises the dialog, then OnCreate, which runs the whole build
 * before it returns. The window's calls end up as lines in view.log, and the tests compare them in
 * order. A press in the middle of a build is played by queueing a function in view.pending before
 * OnCreate; the fake window runs it when the build next pumps messages.
 */
#include "builder/app/build_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/theater_build_job.h"
#include "platform/testing/system_abilities.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "platform/wine_registry.h"

namespace lodforge {
namespace {

// Keeps what the dialog does to its window as lines of text; PumpMessages runs the
// events a test queued, as the window system would in the middle of a build.
class FakeView final : public BuildDialogView {
 public:
  void SetDirectoryText(std::string_view text) override { Log("dir " + std::string(text)); }
  void SetCreateEnabled(bool enabled) override { Log(enabled ? "create on" : "create off"); }
  void LoadAnimation() override { Log("load clip"); }
  void SetAnimationPlaying(bool playing) override { Log(playing ? "play" : "stop"); }
  void SetProgressVisible(bool visible) override { Log(visible ? "bar shown" : "bar hidden"); }
  void SetProgressRange(int range) override { Log("range " + std::to_string(range)); }
  void SetProgressPosition(int position) override { Log("pos " + std::to_string(position)); }
  void StepProgress() override { Log("step"); }
  // The last text is also kept by itself, so a test can check how a build ended without knowing
  // where in the log the line stands.
  void SetPassText(std::string_view text) override {
    passText = text;
    Log("pass " + std::string(text));
  }
  void SetCounterText(platform::ProgressField field, std::string_view text) override {
    Log(std::string(platform::FieldName(field)) + " " + std::string(text));
  }
  void PumpMessages() override {
    // The queue is moved out before its events run, so an event that queues another does not
    // disturb the loop; the new one waits for the next pump. The clear() is needed because a
    // moved-from vector has no specified content.
    auto events = std::move(pending);
    pending.clear();
    for (auto& event : events) event();
  }
  // The message is only logged, never delivered: a test that wants the automatic build has to call
  // OnCreate itself.
  void PostAutoStart() override { Log("post 1025"); }
  void EndDialog(DialogResult result) override {
    Log(result == DialogResult::Ok ? "end ok" : "end cancel");
  }
  void PostQuit(int code) override { Log("quit " + std::to_string(code)); }
  platform::Messages& Messages() override { return messages; }

  // Matches a whole line at any position, for tests that do not care about the order.
  bool Has(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  std::vector<std::string> log;
  std::vector<std::function<void()>> pending;
  std::string passText;
  // Message boxes are recorded here and not in the log, so a box shown in the middle of a build
  // leaves the expected log lines unchanged.
  platform::RecordingMessages messages;

 private:
  void Log(std::string line) { log.push_back(std::move(line)); }
};

// A build whose checks and passes are scripted; each pass step pumps the window.
class ScriptedJob final : public BuildJob {
 public:
  // The directory and the layout are handed over before the failure branch, so both are set even
  // when the checks are scripted to fail.
  int CheckFiles(BuildDialog& dialog) override {
    ++checks;
    seenDir = dialog.TheaterDir();
    dialog.SetLayout(layout);
    if (failChecks) {
      dialog.Messages().Show(kProgramName, "No map file x", platform::MessageIcon::None,
                             platform::MessageButtons::Ok);
      // Showing the box does not end the program by itself; this request carries the code that
      // ExitCode() reports afterwards.
      dialog.RequestQuit(1);
      return 0;
    }
    return 1;
  }
  // Copies the dialog's settings as they stand when the generation begins, since the tests can
  // look only after OnCreate has returned.
  int GenerateLevels(BuildDialog& dialog) override {
    ++generations;
    seenLayout = dialog.Layout();
    seenLevel3Only = dialog.Level3Only();
    seenLevels01Only = dialog.Levels01Only();
    // The cancel flag is already set in an idle dialog, so this shows whether the dialog cleared
    // it before it started the job.
    cancelledAtStart = dialog.CancelRequested();
    dialog.BeginProgress("Generate Level 1 Terrain...", steps);
    for (int i = 0; i < steps; ++i) {
      dialog.StepProgress();
      // Polled after the step, so a Cancel that arrives in that step's pump ends the pass in the
      // same round. With pollCancel off the loop runs to its end and the scripted result counts.
      if (pollCancel && dialog.CancelRequested()) return 0;
    }
    return result;
  }

  int checks = 0, generations = 0;
  terrain::PostLayout layout = terrain::PostLayout::Seven;
  int result = 1, steps = 3;
  bool failChecks = false, pollCancel = true, cancelledAtStart = false;
  std::string seenDir;
  std::optional<terrain::PostLayout> seenLayout;
  // -1 means the generation never ran; the command line's own values are 0 and 1.
  int seenLevel3Only = -1, seenLevels01Only = -1;
};

// The view and the job are declared before the dialog because members are built in that order and
// the dialog's constructor is given both; they also outlive it.
struct Fixture {
  FakeView view;
  ScriptedJob job;
  BuildDialog dialog{view, job};
  platform::MapRegistry registry;
  platform::ScriptedChooser chooser;

  // The command line has to come first: Initialise opens the chooser only when no directory was
  // given.
  void Start(std::vector<std::string_view> args) {
    dialog.ApplyCommandLine(builder::ParseBuilderCommandLine(args));
    dialog.Initialise(registry, platform::PathMapper("/no-prefix"), chooser);
  }
};

// A directory on the command line keeps the chooser closed, yet the registry's folder is still
// read and stays available beside it.
TEST(BuildDialogInit, CommandLineDirectoryIsUsedAsGiven) {
  Fixture f;
  f.registry.Set(std::string(kRegistryKey), "theaterDir", "/from/registry");
  // An absolute directory of this system: on Windows "/given" would be an option.
  const std::string given = testing_support::kWindows ? "C:\\given\\dir" : "/given/dir";
  f.Start({"/auto", given});
  EXPECT_TRUE(f.chooser.requests.empty());
  EXPECT_EQ(f.dialog.TheaterDir(), given);
  EXPECT_EQ(f.dialog.RegistryTheaterDir(), "/from/registry");
  // Initialise only posts the automatic start. There is no "create off" here, so the build has not
  // begun when it returns.
  EXPECT_EQ(f.view.log, (std::vector<std::string>{"dir " + given, "load clip", "post 1025"}));
  EXPECT_EQ(f.dialog.State(), DialogState::Idle);
  // The flag starts out set although nobody pressed Cancel; see cancelledAtStart for the other
  // half of this rule.
  EXPECT_TRUE(f.dialog.CancelRequested());
  EXPECT_TRUE(f.dialog.CreateEnabled());
}

TEST(BuildDialogInit, WithoutADirectoryTheChooserStartsInTheRegistryFolder) {
  struct ChooserCase {
    const char* registryValue;  // nullptr: no value
    std::optional<std::string> chosen;
    std::string expectedDir;
  };
  // With a registry value and a cancelled chooser the registry folder stays; with neither a value
  // nor a choice the directory is empty and the dialog does nothing to its window.
  const ChooserCase cases[] = {
      {"/reg/theater", std::string("/picked"), "/picked"},
      {"/reg/theater", std::nullopt, "/reg/theater"},  // cancel keeps the registry folder
      {nullptr, std::string("/picked"), "/picked"},
      {nullptr, std::nullopt, ""},
  };
  for (const ChooserCase& c : cases) {
    SCOPED_TRACE(c.expectedDir);
    Fixture f;
    if (c.registryValue) f.registry.Set(std::string(kRegistryKey), "theaterDir", c.registryValue);
    f.chooser.answers.push_back(c.chosen);
    f.Start({"/auto"});
    ASSERT_EQ(f.chooser.requests.size(), 1u);
    EXPECT_EQ(f.chooser.requests[0].first, kChooserTitle);
    // The chooser opens in the registry's folder, or gets an empty start folder when there is no
    // value.
    EXPECT_EQ(f.chooser.requests[0].second, c.registryValue ? c.registryValue : "");
    EXPECT_EQ(f.dialog.TheaterDir(), c.expectedDir);
    if (c.expectedDir.empty()) {
      // Nothing to build from: no directory text, no clip, and "auto" has no effect.
      EXPECT_TRUE(f.view.log.empty());
    } else {
      EXPECT_EQ(f.view.log, (std::vector<std::string>{"dir " + c.expectedDir, "load clip", "post 1025"}));
    }
  }
}

TEST(BuildDialogInit, RegistryPathsAreMappedToNativeOnes) {
  // A Wine prefix's drives and folders found whatever their case are Linux's side of Wine.
  if (testing_support::kWindows) GTEST_SKIP() << "a Windows build opens no Wine prefix's drives";
  Fixture f;
  f.registry.Set(std::string(kRegistryKey), "theaterDir", "C:\\Games\\Korea");
  f.dialog.ApplyCommandLine(builder::ParseBuilderCommandLine({}));
  f.dialog.Initialise(f.registry, platform::PathMapper("/prefix"), f.chooser);
  // The drive "C:" becomes "dosdevices/c:" below the prefix and the backslashes become slashes. No
  // answer was queued for the chooser, which counts as cancelling it, so the mapped folder is also
  // the final directory.
  EXPECT_EQ(f.chooser.requests.at(0).second, "/prefix/dosdevices/c:/Games/Korea");
  EXPECT_EQ(f.dialog.TheaterDir(), "/prefix/dosdevices/c:/Games/Korea");
}

// The registry's notes go with the directory they are about: kept while the dialog holds
// the registry's folder, and written into the file-check box when the job is told to.
TEST(BuildDialogInit, RegistryNotesHoldWhileTheDialogKeepsTheRegistrysFolder) {
  // A Wine prefix's drives and folders found whatever their case are Linux's side of Wine.
  if (testing_support::kWindows) GTEST_SKIP() << "a Windows build opens no Wine prefix's drives";
  testing_support::TempDir prefix;
  const std::string drive = prefix / "dosdevices/c:";
  // Two folders that differ only in case, neither spelled "Korea" as the registry value is, so the
  // mapping has to pick one and leaves a note about it.
  for (const char* dir : {"Sim/KOREA", "Sim/korea"}) std::filesystem::create_directories(drive + "/" + dir);
  // C++ escaping halves the backslashes: the file holds "C:\\Sim\\Korea", still doubled as the
  // registry's text format wants, and the value read from it is C:\Sim\Korea.
  const std::string regWithVariants =
      "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"theaterDir\"=\"C:\\\\Sim\\\\Korea\"\n";
  const std::string caseNote = drive + "/Sim/Korea: both KOREA and korea exist; using KOREA";
  const std::string missing = platform::FormatText(platform::kRegistryValueMissing,
                                                   {prefix / "system.reg", kRegistryTheaterDir, kRegistryKey});
  // In the first case the directory stays empty, so the path in the box begins with "/terrain".
  // Choosing the registry's own folder again keeps the note, so what counts is the resulting
  // directory and not how it was picked.
  const struct {
    const char* what;
    bool withValue;                     // system.reg names the folder in two case variants
    std::vector<std::string> args;
    std::optional<std::string> chosen;  // the chooser's answer
    RegistryNotesInBoxes inBoxes;
    bool notesKept;
    std::string box;                    // the file-check box's text
  } cases[] = {
      {"missing value, chooser cancelled", false, {}, std::nullopt, RegistryNotesInBoxes::Yes, true,
       "No level 2 file /terrain/theater.l2\n" + missing},
      {"missing value, a folder chosen", false, {}, prefix / "picked", RegistryNotesInBoxes::Yes, false,
       "No level 2 file " + prefix / "picked" + "/terrain/theater.l2"},
      {"case variants, chooser cancelled", true, {}, std::nullopt, RegistryNotesInBoxes::Yes, true,
       "No level 2 file " + drive + "/Sim/KOREA/terrain/theater.l2\n" + caseNote},
      {"case variants, the same folder chosen", true, {}, drive + "/Sim/KOREA", RegistryNotesInBoxes::Yes, true,
       "No level 2 file " + drive + "/Sim/KOREA/terrain/theater.l2\n" + caseNote},
      {"case variants, a directory given", true, {prefix / "given"}, std::nullopt, RegistryNotesInBoxes::Yes, false,
       "No level 2 file " + prefix / "given" + "/terrain/theater.l2"},
      {"case variants, the console's box", true, {}, std::nullopt, RegistryNotesInBoxes::No, true,
       "No level 2 file " + drive + "/Sim/KOREA/terrain/theater.l2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one prefix, so the file of the case before must go, or a case without a
    // value would read the old one.
    std::filesystem::remove(prefix / "system.reg");
    if (c.withValue)
      testing_support::WriteBytes(prefix / "system.reg",
                                  std::vector<std::uint8_t>(regWithVariants.begin(), regWithVariants.end()));
    FakeView view;
    TheaterBuildJob job(view.messages, c.inBoxes);
    BuildDialog dialog(view, job);
    platform::WineRegistry registry(prefix.Path().string());
    platform::ScriptedChooser chooser;
    // Left unused in the case that gives a directory, as the chooser is not opened there.
    chooser.answers.push_back(c.chosen);
    const std::vector<std::string_view> args(c.args.begin(), c.args.end());
    dialog.ApplyCommandLine(builder::ParseBuilderCommandLine(args));
    dialog.Initialise(ReadRegistryDirs(registry, platform::PathMapper(prefix.Path().string())), chooser);
    EXPECT_EQ(dialog.RegistryNotes().size(), c.notesKept ? 1u : 0u);
    // This is the real job. No case has a level 2 file, so the checks end at their first file with
    // exactly one box and exit code 1.
    dialog.OnCreate();
    ASSERT_EQ(view.messages.shown.size(), 1u);
    EXPECT_EQ(view.messages.shown[0].caption, kProgramName);
    EXPECT_EQ(view.messages.shown[0].text, c.box);
    EXPECT_EQ(dialog.ExitCode(), 1);
  }
}

TEST(BuildDialogStates, SuccessfulBuildClosesWithOk) {
  Fixture f;
  f.job.layout = terrain::PostLayout::Nine;
  f.Start({"/l3only", "/l01only", "dir"});
  // Drops the start-up lines, so the expected log begins with the press of Create.
  f.view.log.clear();
  f.dialog.OnCreate();
  EXPECT_EQ(f.job.seenDir, "dir");
  EXPECT_EQ(f.job.seenLayout, terrain::PostLayout::Nine);  // set by the checks, read by the generation
  EXPECT_EQ(f.job.seenLevel3Only, 1);
  EXPECT_EQ(f.job.seenLevels01Only, 1);
  EXPECT_FALSE(f.job.cancelledAtStart);
  // Create goes off before anything else, which keeps a second press from starting another build.
  // The three steps are ScriptedJob's default, and a successful build closes the dialog without a
  // "stop" line.
  EXPECT_EQ(f.view.log, (std::vector<std::string>{"create off", "play", "bar shown", "range 3",
                                                  "pass Generate Level 1 Terrain...", "step", "step",
                                                  "step", "end ok"}));
  EXPECT_EQ(f.dialog.Result(), DialogResult::Ok);
  EXPECT_EQ(f.dialog.ExitCode(), 0);
  EXPECT_FALSE(f.dialog.CreateEnabled());
}

// One press is enough here because the cancel flag is already set while the dialog is idle.
TEST(BuildDialogStates, CancelWhileIdleCloses) {
  Fixture f;
  f.Start({"dir"});
  f.dialog.OnCancelPressed();
  EXPECT_EQ(f.dialog.Result(), DialogResult::Cancel);
  EXPECT_EQ(f.job.checks, 0);
  EXPECT_EQ(f.dialog.ExitCode(), 0);
  // A closed dialog starts no build, not even from a posted auto start.
  f.dialog.OnCreate();
  EXPECT_EQ(f.job.checks, 0);
}

// Follows the states Building, Stopping and Failed. The first press only sets the flag; the job
// sees it at its next poll and returns 0, and only then does the dialog show the failure text.
TEST(BuildDialogStates, CancelDuringABuildStopsItAndASecondCancelCloses) {
  Fixture f;
  f.Start({"dir"});
  f.job.steps = 5;
  // The Cancel press arrives through the first pump, in the middle of the pass.
  f.view.pending.push_back([&] {
    EXPECT_EQ(f.dialog.State(), DialogState::Building);
    EXPECT_FALSE(f.dialog.CancelRequested());
    f.dialog.OnCancelPressed();
    EXPECT_EQ(f.dialog.State(), DialogState::Stopping);
    EXPECT_EQ(f.dialog.Result(), DialogResult::Open);  // the first Cancel only asks
  });
  f.dialog.OnCreate();
  EXPECT_EQ(f.dialog.State(), DialogState::Failed);
  EXPECT_EQ(f.view.passText, kFailedText);
  EXPECT_TRUE(f.view.Has("stop"));
  EXPECT_EQ(f.dialog.Result(), DialogResult::Open);
  // Tells a cancelled build from one that failed by itself, as both end in the Failed state. The
  // exit code stays 0 here, unlike after failed checks.
  EXPECT_TRUE(f.dialog.CancelledByUser());
  f.dialog.OnCancelPressed();
  EXPECT_EQ(f.dialog.Result(), DialogResult::Cancel);
  EXPECT_EQ(f.dialog.ExitCode(), 0);
}

// A Cancel is a request that only the job can honour. This job never polls and returns 1, so the
// dialog closes with Ok although Cancel was pressed.
TEST(BuildDialogStates, ABuildThatEndsWithoutPollingAgainStillSucceeds) {
  Fixture f;
  f.Start({"dir"});
  f.job.pollCancel = false;
  f.view.pending.push_back([&] { f.dialog.OnCancelPressed(); });
  f.dialog.OnCreate();
  EXPECT_EQ(f.dialog.Result(), DialogResult::Ok);
}

// A press closes the dialog when the flag is already set and otherwise just sets it. The build
// cleared the flag and nobody set it again, so the first press sets it and the second closes;
// after a cancelled build one more press is enough.
TEST(BuildDialogStates, FailureWithoutCancelNeedsTwoCancels) {
  Fixture f;
  f.Start({"dir"});
  f.job.result = 0;
  f.dialog.OnCreate();
  EXPECT_EQ(f.dialog.State(), DialogState::Failed);
  EXPECT_EQ(f.view.passText, kFailedText);
  EXPECT_FALSE(f.dialog.CancelRequested());
  EXPECT_FALSE(f.dialog.CancelledByUser());
  // Create stays disabled for good: a second press starts nothing.
  f.dialog.OnCreate();
  EXPECT_EQ(f.job.generations, 1);
  f.dialog.OnCancelPressed();
  EXPECT_EQ(f.dialog.Result(), DialogResult::Open);
  EXPECT_TRUE(f.dialog.CancelRequested());
  f.dialog.OnCancelPressed();
  EXPECT_EQ(f.dialog.Result(), DialogResult::Cancel);
}

// When the checks return 0 the dialog shows the failure text and never calls GenerateLevels. The
// box comes from the job, through the Messages() of the view.
TEST(BuildDialogStates, FailedChecksQuitWithExitCodeOneAndSkipTheGeneration) {
  Fixture f;
  f.Start({"dir"});
  f.job.failChecks = true;
  f.dialog.OnCreate();
  EXPECT_EQ(f.job.generations, 0);
  EXPECT_EQ(f.view.passText, kFailedText);
  EXPECT_TRUE(f.view.Has("quit 1"));
  EXPECT_TRUE(f.dialog.QuitRequested());
  EXPECT_EQ(f.dialog.ExitCode(), 1);
  ASSERT_EQ(f.view.messages.shown.size(), 1u);
  EXPECT_EQ(f.view.messages.shown[0].caption, kProgramName);
}

TEST(BuildDialogServices, PassesReachTheWindowThroughTheBuildServices) {
  Fixture f;
  f.Start({"dir"});
  DialogProgress progress;
  // The progress object has to be attached to the dialog before the services use it, as it is what
  // leads their calls to the window.
  progress.Attach(f.dialog);
  builder::BuildServices services(progress, f.view.Messages(), std::string(kProgramName));
  f.view.log.clear();
  bool pumped = false;
  f.view.pending.push_back([&] { pumped = true; });
  services.BeginProgress("pass", 70000);
  services.StepProgress();
  services.SetCounterText(platform::ProgressField::SecondCounter, "fbm: 2");
  // The range keeps only the low 16 bits: 70000 - 65536 = 4464. It is set before the pass text,
  // and the step is what pumps the queued event.
  EXPECT_EQ(f.view.log, (std::vector<std::string>{"range 4464", "pass pass", "step", "second fbm: 2"}));
  EXPECT_TRUE(pumped);
  // While no build runs the flag is set, so a pass started outside a build stops at once.
  EXPECT_TRUE(services.CancelRequested());
}

}  // namespace
}  // namespace lodforge
