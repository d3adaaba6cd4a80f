// End-to-end runs of the lodforge program on the console, on generated theaters.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/build_texts.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "tools/theater_fixture.h"

extern char** environ;

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;

const std::string kLodforge = std::string(THEATER_BINARY_DIR) + "/builder/app/lodforge";

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
  bool Says(std::string_view text) const { return err.find(text) != std::string::npos; }
};

// Runs lodforge with stdin from /dev/null (or, given `terminalInput`, from a terminal that
// has been typed that text), the console front end and a private Wine prefix.
// `onErrLine` sees each stderr line as it comes and may signal the child; `fileSizeLimit`
// is the size no file the program writes may reach (ulimit -f).
ProgramRun RunLodforge(const std::vector<std::string>& args, const std::string& winePrefix,
                       const std::function<void(const std::string&, pid_t)>& onErrLine = nullptr,
                       const std::map<std::string, std::string>& extraEnv = {},
                       const std::optional<std::string>& terminalInput = std::nullopt,
                       std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.rfind("THEATER_UI=", 0) == 0 || entry.rfind("WINEPREFIX=", 0) == 0) continue;
    if (extraEnv.count(std::string(entry.substr(0, entry.find('=')))) != 0) continue;
    env.emplace_back(entry);
  }
  env.push_back("THEATER_UI=console");
  env.push_back("WINEPREFIX=" + winePrefix);
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> fullArgs{kLodforge};
  fullArgs.insert(fullArgs.end(), args.begin(), args.end());
  for (auto& a : fullArgs) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  ProgramRun run;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
  int input = -1, terminal = -1;
  if (terminalInput) {
    if (openpty(&terminal, &input, nullptr, nullptr, nullptr) != 0) return run;
    // Typed ahead: a terminal in line mode hands the program one line per read.
    if (write(terminal, terminalInput->data(), terminalInput->size()) < 0) return run;
  } else {
    input = open("/dev/null", O_RDONLY);
  }
  pid_t pid = -1;
  {
    testing_support::FileSizeLimit limit(fileSizeLimit);
    if (limit.Ok()) pid = fork();
    if (pid == 0) {
      dup2(input, STDIN_FILENO);
      if (terminal >= 0) close(terminal);
      dup2(outPipe[1], STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      close(outPipe[0]), close(errPipe[0]), close(outPipe[1]), close(errPipe[1]), close(input);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << kLodforge;
    close(outPipe[0]), close(errPipe[0]), close(outPipe[1]), close(errPipe[1]), close(input);
    if (terminal >= 0) close(terminal);
    return run;
  }
  close(input), close(outPipe[1]), close(errPipe[1]);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string pendingLine;
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      if (i == 1 && onErrLine) {
        pendingLine.append(buffer, static_cast<size_t>(n));
        for (size_t eol; (eol = pendingLine.find('\n')) != std::string::npos;) {
          onErrLine(pendingLine.substr(0, eol), pid);
          pendingLine.erase(0, eol + 1);
        }
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (terminal >= 0) close(terminal);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string MakeFixture(const std::string& dir, int blocks = 8, int layout = 9) {
  fixtures::MakeTheaterOptions options;
  options.dir = dir;
  options.blocks = blocks;
  options.layout = layout;
  std::string error;
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return dir;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

bool Exists(const std::string& path) { return fs::exists(path); }

// Level files of `level`: the offset table has N x N entries for N blocks per side, and
// the stored blocks are whole blocks of the layout.
void ExpectLevel(const std::string& dir, int level, int blocksPerSide, int postBytes) {
  SCOPED_TRACE("level " + std::to_string(level));
  const std::string base = dir + "/terrain/theater.";
  ASSERT_TRUE(Exists(base + "o" + std::to_string(level)));
  EXPECT_EQ(SizeOf(base + "o" + std::to_string(level)),
            4u * static_cast<unsigned>(blocksPerSide * blocksPerSide));
  std::uintmax_t blocks = SizeOf(base + "l" + std::to_string(level));
  EXPECT_GT(blocks, 0u);
  EXPECT_EQ(blocks % (256u * static_cast<unsigned>(postBytes)), 0u);
}

// The order in which `texts` first appear in `err`; fails on a text that is missing.
void ExpectInOrder(const std::string& err, const std::vector<std::string_view>& texts) {
  size_t at = 0;
  for (std::string_view text : texts) {
    size_t found = err.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << err;
    at = found + text.size();
  }
}

class Lodforge : public testing::Test {
 protected:
  TempDir temp;
  std::string prefix = temp / "wine";
};

TEST_F(Lodforge, AutoRunBuildsEveryLevelAndEndsByItself) {
  for (int layout : {9, 7}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::string dir = MakeFixture(temp / ("theater" + std::to_string(layout)), 8, layout);
    const std::vector<std::uint8_t> palBefore = ReadBytes(dir + "/texture/farTiles.pal");
    ProgramRun run = RunLodforge({"/auto", dir}, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.Says(kFailedText)) << run.err;
    ExpectInOrder(run.err, {Substitute(kConsoleDirectoryLine, dir), kCheckFilesTitle,
                            builder::kGenerateLevel1, builder::kNormalsLevel1, builder::kGenerateLevel0,
                            builder::kNormalsLevel0, builder::kGenerateLevel3, builder::kNormalsLevel3,
                            builder::kGenerateLevel4, builder::kNormalsLevel4, builder::kGenerateLevel5,
                            builder::kNormalsLevel5});
    EXPECT_TRUE(run.Says("Textures: ")) << run.err;
    EXPECT_TRUE(run.Says("fbm: ")) << run.err;
    ExpectLevel(dir, 1, 16, layout);
    ExpectLevel(dir, 0, 32, layout);
    ExpectLevel(dir, 3, 4, layout);
    ExpectLevel(dir, 4, 2, layout);
    ExpectLevel(dir, 5, 1, layout);

    // farTiles.raw holds whole 1024-byte tiles; their count lands at byte 1024 of the
    // palette file, followed by a zero word, and nothing else in it changes.
    std::uintmax_t raw = SizeOf(dir + "/texture/farTiles.raw");
    ASSERT_GT(raw, 0u);
    EXPECT_EQ(raw % 1024u, 0u);
    std::vector<std::uint8_t> pal = ReadBytes(dir + "/texture/farTiles.pal");
    ASSERT_EQ(pal.size(), palBefore.size());
    EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1024), raw / 1024u);
    EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1028), 0u);
    EXPECT_TRUE(std::equal(pal.begin(), pal.begin() + 1024, palBefore.begin()));
    EXPECT_TRUE(std::equal(pal.begin() + 1032, pal.end(), palBefore.begin() + 1032));
  }
}

// Paths have no length limit of their own and are never format strings: a theater deeper
// than 1024 bytes, with a "%" in its name, builds, and a missing file is named in full.
TEST_F(Lodforge, LongPathsWithPercentSignsAreUsedWhole) {
  fs::path deep = temp.Path();
  for (char c : std::string("abcde")) deep /= std::string(240, c) + "%s%d";
  const std::string dir = MakeFixture((deep / "theater").string(), 2);
  ASSERT_GT(dir.size(), 1024u);

  ProgramRun built = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(built.exitCode, 0) << built.err;
  ExpectLevel(dir, 0, 8, 9);
  ExpectLevel(dir, 3, 1, 9);

  fs::remove(dir + "/texture/texture.bin");
  ProgramRun missing = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(missing.exitCode, 1) << missing.err;
  EXPECT_TRUE(missing.Says(Substitute(kNoTextureBin, dir + "/texture/texture.bin"))) << missing.err;
}

TEST_F(Lodforge, EachMissingInputEndsWithItsMessageAndExitCodeOne) {
  struct MissingCase {
    std::vector<std::string> remove;
    std::string_view format;
    std::string reported;
  };
  const MissingCase cases[] = {
      {{"terrain/theater.l2", "terrain/theater.map", "terrain/theater.o2", "texture/texture.zip",
        "texture/texture.bin"},
       kNoLevel2File, "terrain/theater.l2"},
      {{"terrain/theater.map", "terrain/theater.o2", "texture/texture.zip", "texture/texture.bin"},
       kNoMapFile, "terrain/theater.map"},
      {{"terrain/theater.o2", "texture/texture.zip", "texture/texture.bin"}, kNoLevel2File,
       "terrain/theater.o2"},
      {{"texture/texture.zip", "texture/texture.bin"}, kNoTextureZip, "texture/texture.zip"},
      {{"texture/texture.bin"}, kNoTextureBin, "texture/texture.bin"},
  };
  int n = 0;
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.reported);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 2);
    for (const std::string& name : c.remove) fs::remove(dir + "/" + name);
    ProgramRun run = RunLodforge({"-auto", dir}, prefix);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ExpectInOrder(run.err, {std::string(kProgramName) + ": " + Substitute(c.format, dir + "/" + c.reported),
                            kFailedText});
    EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));
  }
}

TEST_F(Lodforge, UnreadableLevelTwoEndsTheGenerationWithExitCodeOne) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  // An offset table that cannot be square: the checks only open it, the generation refuses it.
  testing_support::WriteBytes(dir + "/terrain/theater.o2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ProgramRun run = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  ExpectInOrder(run.err, {std::string(kProgramName) + ": " + std::string(builder::kCantReadLevel2), kFailedText});
}

TEST_F(Lodforge, AGenerationFailureWithNobodyToCancelIsNotASuccess) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  // Level 1 cannot be created where a directory stands in its place.
  fs::create_directories(dir + "/terrain/theater.l1");
  ProgramRun run = RunLodforge({"/auto", dir}, prefix);
  EXPECT_TRUE(run.Says(kFailedText)) << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.err;
}

// A write that fails, past the file-size limit (ulimit -f) or on a full device, ends the
// build: the box names the file and the system's reason, "Failed..." shows, the exit
// code is 1 and nothing after it is built; files finished before it are those of a build
// without the fault.
TEST_F(Lodforge, AWriteThatFailsEndsTheBuildNamingTheFile) {
  struct WriteCase {
    const char* what;
    int blocks;
    bool oneStoredBlock;  // every level-2 position names the same block: offsets outgrow levels
    std::vector<std::string> options;
    std::optional<std::uint64_t> limit;
    std::string fullLink;  // made a link to /dev/full
    std::string failing;
    int error;
    std::vector<std::string> whole;      // as a build without the fault leaves them
    std::vector<std::string> unchanged;  // as they were before the run
    bool lastLevelMade;                  // the failure shows after level 5 is written
  };
  const std::string l1 = "terrain/theater.l1", o1 = "terrain/theater.o1", pal = "texture/farTiles.pal";
  const WriteCase cases[] = {
      {"no byte fits", 8, false, {}, 0, "", l1, EFBIG, {}, {pal}, false},
      {"inside level 1", 8, false, {}, 100000, "", l1, EFBIG, {}, {pal}, false},
      {"inside level 0", 8, false, {}, 1000000, "", "terrain/theater.l0", EFBIG, {l1, o1}, {pal}, false},
      // The far tiles of a small theater fit one buffer, written as the file is closed.
      {"inside the far tiles", 8, false, {"/l3only"}, 500000, "", "texture/farTiles.raw", EFBIG,
       {"terrain/theater.l3", "terrain/theater.o5"}, {pal}, true},
      {"inside an offset table", 64, true, {"/l01only"}, 100000, "", "terrain/theater.o0", EFBIG, {l1, o1}, {pal},
       false},
      {"an offset table on a full device", 8, false, {}, std::nullopt, o1, o1, ENOSPC, {}, {pal}, false},
      // A 1-block theater has empty coarse levels and far tiles, so only the count's
      // patch at byte 1024 of the palette reaches the limit.
      {"at the palette patch", 1, false, {"/l3only"}, 1024, "", pal, EFBIG,
       {"terrain/theater.l3", "terrain/theater.o5", "texture/farTiles.raw"}, {pal}, true},
      {"halfway through the palette patch", 1, false, {"/l3only"}, 1028, "", pal, EFBIG, {"terrain/theater.l5"}, {},
       true},
  };
  int n = 0;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&](const std::string& dir) {
      MakeFixture(dir, c.blocks);
      if (c.oneStoredBlock) {
        std::vector<std::uint8_t> level2 = ReadBytes(dir + "/terrain/theater.l2");
        level2.resize(256 * 9);
        testing_support::WriteBytes(dir + "/terrain/theater.l2", level2);
        testing_support::WriteBytes(dir + "/terrain/theater.o2",
                                    std::vector<std::uint8_t>(4u * static_cast<unsigned>(c.blocks * c.blocks), 0));
      }
      return dir;
    };
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), "/auto");
    const std::string reference = make(temp / ("reference" + std::to_string(n)));
    args.push_back(reference);
    ASSERT_EQ(RunLodforge(args, prefix).exitCode, 0);
    // Both ways of writing: by threads of the files' own, and sequentially.
    for (const char* threads : {"", "1"}) {
      SCOPED_TRACE(std::string("THEATER_THREADS=") + threads);
      const std::string dir = make(temp / ("t" + std::to_string(n++)));
      args.back() = dir;
      if (!c.fullLink.empty()) fs::create_symlink("/dev/full", dir + "/" + c.fullLink);
      std::map<std::string, std::vector<std::uint8_t>> before;
      for (const std::string& name : c.unchanged) before[name] = ReadBytes(dir + "/" + name);

      ProgramRun run = RunLodforge(args, prefix, nullptr, {{"THEATER_THREADS", threads}}, std::nullopt, c.limit);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      ExpectInOrder(run.err, {std::string(kProgramName) + ": " + std::string(builder::kCantWriteFile) + "\n" +
                                  std::strerror(c.error) + "\n" + dir + "/" + c.failing + "\n",
                              kFailedText});
      EXPECT_EQ(Exists(dir + "/terrain/theater.l5"), c.lastLevelMade) << run.err;
      for (const std::string& name : c.whole)
        EXPECT_EQ(ReadBytes(dir + "/" + name), ReadBytes(reference + "/" + name)) << name;
      for (const std::string& name : c.unchanged) EXPECT_EQ(ReadBytes(dir + "/" + name), before[name]) << name;
    }
  }
}

TEST_F(Lodforge, RestrictingOptionsChooseThePasses) {
  struct OptionCase {
    std::vector<std::string> options;
    bool refined, coarsened;
  };
  const OptionCase cases[] = {
      {{"/l3only"}, false, true},
      {{"-L01ONLY"}, true, false},
      {{"/l01only", "/L3Only"}, false, false},
  };
  int n = 0;
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options[0]);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 8);
    // Existing level-1 and level-0 files stay as they are when those levels are skipped.
    testing_support::WriteBytes(dir + "/terrain/theater.l1", {'o', 'l', 'd'});
    testing_support::WriteBytes(dir + "/terrain/theater.o0", {'o', 'l', 'd'});
    const std::vector<std::uint8_t> palBefore = ReadBytes(dir + "/texture/farTiles.pal");
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), "/auto");
    args.push_back(dir);
    ProgramRun run = RunLodforge(args, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.Says(kFailedText));
    if (c.refined) {
      ExpectLevel(dir, 1, 16, 9);
      ExpectLevel(dir, 0, 32, 9);
    } else {
      EXPECT_EQ(ReadBytes(dir + "/terrain/theater.l1"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
      EXPECT_EQ(ReadBytes(dir + "/terrain/theater.o0"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
      EXPECT_FALSE(run.Says(builder::kGenerateLevel1));
    }
    if (c.coarsened) {
      ExpectLevel(dir, 3, 4, 9);
      ExpectLevel(dir, 5, 1, 9);
      EXPECT_NE(ReadBytes(dir + "/texture/farTiles.pal"), palBefore);
    } else {
      EXPECT_FALSE(Exists(dir + "/terrain/theater.l3"));
      EXPECT_FALSE(Exists(dir + "/texture/farTiles.raw"));
      EXPECT_EQ(ReadBytes(dir + "/texture/farTiles.pal"), palBefore);
    }
  }
}

TEST_F(Lodforge, InterruptDuringAPassKeepsEarlierLevelsAndShowsFailed) {
  // A reference level 1 from an uninterrupted run on the same theater.
  const std::string reference = MakeFixture(temp / "reference", 32);
  ASSERT_EQ(RunLodforge({"/auto", "/l01only", reference}, prefix).exitCode, 0);

  const std::string dir = MakeFixture(temp / "theater", 32);
  const std::vector<std::uint8_t> palBefore = ReadBytes(dir + "/texture/farTiles.pal");
  bool sent = false;
  ProgramRun run = RunLodforge(
      {"/auto", dir}, prefix,
      [&](const std::string& line, pid_t pid) {
        if (!sent && line == builder::kGenerateLevel0) {
          kill(pid, SIGINT);
          sent = true;
        }
      },
      {{"THEATER_THREADS", "1"}});
  ASSERT_TRUE(sent) << run.err;
  // The Ctrl-C was Cancel: the build stops, "Failed..." shows, the program ends as
  // after Cancel.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Says(std::string("\n") + std::string(kFailedText) + "\n")) << run.err;
  EXPECT_FALSE(run.Says(builder::kGenerateLevel5)) << run.err;
  EXPECT_EQ(ReadBytes(dir + "/terrain/theater.l1"), ReadBytes(reference + "/terrain/theater.l1"));
  EXPECT_EQ(ReadBytes(dir + "/terrain/theater.o1"), ReadBytes(reference + "/terrain/theater.o1"));
  EXPECT_FALSE(Exists(dir + "/terrain/theater.l5"));
  EXPECT_EQ(ReadBytes(dir + "/texture/farTiles.pal"), palBefore);
}

TEST_F(Lodforge, CommandLineDecidesTheDirectoryAndTheStart) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  // Without "auto" nothing is pressed: the dialog closes as by Cancel.
  ProgramRun idle = RunLodforge({dir}, prefix);
  EXPECT_EQ(idle.exitCode, 0);
  EXPECT_TRUE(idle.Says(Substitute(kConsoleDirectoryLine, dir)));
  EXPECT_TRUE(idle.Says(kConsoleNothingToPress));
  EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));

  // "auto" without a prefix is the theater directory, and then nothing starts.
  ProgramRun plain = RunLodforge({"auto", dir}, prefix);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_TRUE(plain.Says(Substitute(kConsoleDirectoryLine, "auto")));
  EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));

  // The program's own options print and end without touching anything.
  ProgramRun help = RunLodforge({"/?", "/auto", dir}, prefix);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, kUsage);
  ProgramRun version = RunLodforge({"-Version"}, prefix);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string(kFileVersion) + "\n");
  EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));

  // Unknown options are ignored, with a note; letter case does not matter.
  ProgramRun build = RunLodforge({"-fast", "/AUTO", dir}, prefix);
  EXPECT_EQ(build.exitCode, 0) << build.err;
  EXPECT_TRUE(build.Says(Substitute(kConsoleIgnoredOption, "-fast")));
  ExpectLevel(dir, 1, 4, 9);
}

TEST_F(Lodforge, WithoutADirectoryTheRegistryValueIsBuilt) {
  const std::string dir = MakeFixture(temp / "drive/Games/Korea", 2);
  // Drive C: of the prefix is the temporary "drive" folder.
  fs::create_directories(prefix + "/dosdevices");
  fs::create_directory_symlink(temp / "drive", prefix + "/dosdevices/c:");
  ProgramRun none = RunLodforge({"/auto"}, prefix);
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_TRUE(none.Says(kConsoleNoDirectory)) << none.err;
  EXPECT_FALSE(none.Says(kCheckFilesTitle));

  std::string reg =
      "WINE REGISTRY Version 2\n\n[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n"
      "\"theaterDir\"=\"C:\\\\Games\\\\Korea\"\n";
  testing_support::WriteBytes(prefix + "/system.reg", std::vector<std::uint8_t>(reg.begin(), reg.end()));
  // Without a terminal the chooser acts as cancelled, which keeps the registry's folder.
  ProgramRun run = RunLodforge({"/auto"}, prefix);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Says(Substitute(kConsoleDirectoryLine, prefix + "/dosdevices/c:/Games/Korea"))) << run.err;
  ExpectLevel(dir, 1, 4, 9);
  ExpectLevel(dir, 3, 1, 9);

  // A directory on the command line wins over the registry.
  const std::string other = MakeFixture(temp / "other", 2);
  ProgramRun given = RunLodforge({"/auto", "/l01only", other}, prefix);
  EXPECT_EQ(given.exitCode, 0) << given.err;
  ExpectLevel(other, 1, 4, 9);
}

TEST_F(Lodforge, OnATerminalTheUserPressesCreateOrChoosesTheFolder) {
  struct TerminalCase {
    const char* what;
    std::vector<std::string> args;  // "DIR" stands for the theater
    std::string typed;              // "DIR" likewise
    bool breakLevel1;               // a directory where level 1 is to go
    bool built;
    std::string_view says;
  };
  const TerminalCase cases[] = {
      {"Enter presses Create", {"DIR"}, "\n", false, true, kConsoleCreatePrompt},
      {"end of input is Cancel", {"DIR"}, "\x04", false, false, kConsoleCreatePrompt},
      {"the chooser asks for the folder", {"/auto"}, "DIR\n", false, true, kChooserTitle},
      // A failed build stays on screen until the user closes it, which is a Cancel.
      {"a failed build waits to be closed", {"/auto", "DIR"}, "\n", true, false, kConsoleFailedHint},
  };
  int n = 0;
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 2);
    if (c.breakLevel1) fs::create_directories(dir + "/terrain/theater.l1");
    auto fill = [&](std::string text) {
      if (auto at = text.find("DIR"); at != std::string::npos) text.replace(at, 3, dir);
      return text;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(fill(a));
    ProgramRun run = RunLodforge(args, prefix, nullptr, {}, fill(c.typed));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.Says(c.says)) << run.err;
    EXPECT_EQ(Exists(dir + "/terrain/theater.l5"), c.built) << run.err;
  }
}

}  // namespace
}  // namespace lodforge
