// End-to-end runs of lodforge that a signal stops: Ctrl-C (SIGINT) and SIGTERM leave every
// file of the theater as it was, or as a finished build leaves it, and no temporary; a
// run killed outright leaves its temporaries, which the next run removes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/testing/lodforge_run.h"
#include "builder/build_texts.h"
#include "platform/text_util.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using namespace lodforge_testing;
using testing_support::TempDir;

using Files = std::map<std::string, FileState>;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The theaters the cases copy: a 64-block one without outputs, the same with the outputs
// of an earlier build of another relief (so that any file a run replaces shows), and
// what a whole build of the first leaves.
class LodforgeStop : public testing::Test {
 protected:
  void SetUp() override {
    MakeFixture(fresh, 64);
    fixtures::MakeTheaterOptions other;
    other.dir = temp / "other";
    other.blocks = 64;
    other.seed = 2;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(other, &error)) << error;
    ASSERT_EQ(RunLodforge({"/auto", other.dir}, prefix).exitCode, 0);
    fs::copy(fresh, rebuilt, fs::copy_options::recursive);
    for (const char* name : {"l0", "o0", "l1", "o1", "l3", "o3", "l4", "o4", "l5", "o5"})
      fs::copy_file(other.dir + "/terrain/theater." + name, rebuilt + "/terrain/theater." + name);
    fs::copy_file(other.dir + "/texture/farTiles.raw", rebuilt + "/texture/farTiles.raw");
    // Removed first: MinGW's copy_file refuses to overwrite whatever the options say.
    fs::remove(rebuilt + "/texture/farTiles.pal");
    fs::copy_file(other.dir + "/texture/farTiles.pal", rebuilt + "/texture/farTiles.pal");

    const std::string built = Copy(fresh, "built");
    ASSERT_EQ(RunLodforge({"/auto", built}, prefix).exitCode, 0);
    finished = TheaterFiles(built);
    fs::remove_all(built);
  }

  std::string Copy(const std::string& from, const std::string& name) { return CopyTheater(from, temp / name); }

  TempDir temp;
  std::string prefix = temp / "wine";
  std::string fresh = temp / "fresh", rebuilt = temp / "rebuilt";
  Files finished;
};

// Ctrl-C at many moments of a build, on a first build and on a rebuild: a run that it
// stopped exits 130 with one line saying the theater is unchanged, and every file is as
// before; a signal that came too late to stop the build leaves the finished build.
TEST_F(LodforgeStop, CtrlCAtAnyMomentLeavesTheTheaterAsItWasOrFinished) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  struct Moment {
    std::string line;  // the stderr line (or its start) after which the signal goes
    bool stops;        // most of the build is still to come then: it must be stopped
  };
  const Moment moments[] = {
      {std::string(kCheckFilesTitle), true},
      {std::string(builder::kGenerateLevel1), true},
      {std::string(builder::kNormalsLevel1), true},
      {std::string(builder::kGenerateLevel0), true},
      {std::string(builder::kGenerateLevel0) + "  50%", false},
      {std::string(builder::kNormalsLevel0), false},
      {std::string(builder::kGenerateLevel3), false},
      {std::string(builder::kNormalsLevel3), false},
      {std::string(builder::kGenerateLevel4), false},
      {std::string(builder::kGenerateLevel5), false},
      {std::string(builder::kNormalsLevel5), false},
  };
  int n = 0;
  for (bool rebuild : {false, true}) {
    const Files before = TheaterFiles(rebuild ? rebuilt : fresh);
    for (const Moment& moment : moments) {
      SCOPED_TRACE((rebuild ? "rebuild, Ctrl-C after " : "first build, Ctrl-C after ") + moment.line);
      const std::string dir = Copy(rebuild ? rebuilt : fresh, "t" + std::to_string(n++));
      bool sent = false;
      ProgramRun run = RunLodforge({"/auto", dir}, prefix, [&](const std::string& line, testing_support::ProcessId pid) {
        if (!sent && line.rfind(moment.line, 0) == 0) sent = SendStop(pid, SIGINT);
      });
      ASSERT_TRUE(sent) << run.err;
      const Files after = TheaterFiles(dir);
      const std::string cancelled = platform::FormatText(kConsoleCancelledLine, {dir}) + "\n";
      if (run.exitCode == 0 && !moment.stops) {
        EXPECT_EQ(Differences(finished, after), "");
        EXPECT_EQ(Count(run.err, cancelled), 0u) << run.err;
      } else {
        EXPECT_EQ(run.exitCode, 130) << run.err;
        EXPECT_EQ(Count(run.err, cancelled), 1u) << run.err;
        EXPECT_EQ(Differences(before, after), "");
      }
      EXPECT_TRUE(TemporariesBelow(dir).empty());
      fs::remove_all(dir);
    }
  }
}

// Two Ctrl-Cs: the first stops the build, the next closes; SIGTERM is a Cancel that
// also closes. Either way one line, every file as it was and the exit code of the signal.
TEST_F(LodforgeStop, SecondCtrlCAndSigtermCloseWithTheirExitCodes) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  struct SignalCase {
    const char* what;
    std::vector<int> signals;
    int exitCode;
  };
  const SignalCase cases[] = {
      {"two Ctrl-Cs at once", {SIGINT, SIGINT}, 130},
      {"SIGTERM", {SIGTERM}, 143},
      {"Ctrl-C, then SIGTERM", {SIGINT, SIGTERM}, 143},
  };
  int n = 0;
  const Files before = TheaterFiles(rebuilt);
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = Copy(rebuilt, "t" + std::to_string(n++));
    bool sent = false;
    ProgramRun run = RunLodforge({"/auto", dir}, prefix, [&](const std::string& line, testing_support::ProcessId pid) {
      if (sent || line != builder::kGenerateLevel0) return;
      for (int signal : c.signals) SendStop(pid, signal);
      sent = true;
    });
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(Count(run.err, platform::FormatText(kConsoleCancelledLine, {dir}) + "\n"), 1u) << run.err;
    EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
  }
}

// A run killed outright cannot tidy up: the old files stay whole beside its temporaries,
// and the next run removes those and builds the theater as a whole build does.
TEST_F(LodforgeStop, AKilledRunsTemporariesGoWithTheNextRun) {
  for (bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild" : "first build");
    const std::string dir = Copy(rebuild ? rebuilt : fresh, rebuild ? "rebuild" : "first");
    const Files before = TheaterFiles(dir);
    bool sent = false;
    ProgramRun killed = RunLodforge({"/auto", dir}, prefix, [&](const std::string& line, testing_support::ProcessId pid) {
      if (!sent && line == builder::kGenerateLevel0) sent = Kill(pid);
    });
    ASSERT_TRUE(sent) << killed.err;
    EXPECT_EQ(killed.exitCode, kKilledExitCode);
    Files after = TheaterFiles(dir);
    EXPECT_FALSE(TemporariesBelow(dir).empty());
    std::erase_if(after, [](const auto& entry) { return fs::path(entry.first).filename().string().starts_with(".tmp-"); });
    EXPECT_EQ(Differences(before, after), "");

    ProgramRun next = RunLodforge({"/auto", dir}, prefix);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(Differences(finished, TheaterFiles(dir)), "");
  }
}

// A rebuild keeps the permission bits of the files it replaces. Windows keeps none but
// the read-only attribute.
#ifndef _WIN32
TEST_F(LodforgeStop, ARebuildKeepsThePermissionBitsOfWhatItReplaces) {
  const std::string dir = Copy(rebuilt, "theater");
  ASSERT_EQ(::chmod((dir + "/terrain/theater.l1").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir + "/texture/farTiles.pal").c_str(), 0640), 0);
  ProgramRun run = RunLodforge({"/auto", dir}, prefix);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Files expected = finished;
  expected["terrain/theater.l1"].mode = 0600;
  expected["texture/farTiles.pal"].mode = 0640;
  EXPECT_EQ(Differences(expected, TheaterFiles(dir)), "");
}
#endif

}  // namespace
}  // namespace lodforge
