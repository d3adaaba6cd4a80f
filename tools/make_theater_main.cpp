// make-theater: writes a generated test theater (see tools/theater_fixture.h).

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/theater_fixture.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadCommandLine = 2;

// The block limit is written out here, while the error message takes it from fixtures::kMaxBlocks,
// so a change of that constant needs an edit in this text.
constexpr const char* kUsage =
    "usage: make-theater DIR [--blocks B] [--layout 7|9] [--seed S] [--no-tail] [--all-levels]\n"
    "\n"
    "Writes a test theater below DIR: terrain/theater.map, terrain/theater.l2/.o2,\n"
    "texture/texture.bin, texture/texture.zip and texture/farTiles.pal.\n"
    "\n"
    "  --blocks B     level-2 blocks per side, 0 to 512 (default 16)\n"
    "  --layout 7|9   post layout of the level files (default 9)\n"
    "  --seed S       relief seed, 0 to 4294967295 (default 1); equal seeds, equal files\n"
    "  --no-tail      theater.map without flags and origin, read as the 7-byte layout:\n"
    "                 implies --layout 7 and cannot go with --layout 9\n"
    "  --all-levels   also write levels 0, 1, 3, 4 and 5 from the same relief\n"
    "  --help         show this text\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad command line.\n";

int BadCommandLine(const std::string& text) {
  std::fprintf(stderr, "make-theater: %s\n", text.c_str());
  std::fprintf(stderr, "Try 'make-theater --help'.\n");
  return kExitBadCommandLine;
}

// Accepts only text that is a number from its first to its last character. std::from_chars takes
// no leading space or plus sign, and no minus sign for an unsigned T; a value too large for T sets
// `ec`. For "12x" it stops at the x, so `end` falls short and the result is false, although `out`
// already holds 12.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::MakeTheaterOptions options;
  bool haveDir = false;
  // Tells an explicit --layout 9 from the default 9; only the explicit one conflicts with
  // --no-tail.
  bool layoutGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--no-tail") {
      options.withTail = false;
    } else if (arg == "--all-levels") {
      options.allLevels = true;
    } else if (arg == "--blocks" || arg == "--layout" || arg == "--seed") {
      if (i + 1 >= argc) return BadCommandLine(std::string(arg) + " needs a value");
      // The next argument is taken as the value whatever it looks like, and stepping `i` keeps it
      // from being read as a directory. "--blocks --seed" therefore fails as a bad number.
      std::string text = argv[++i];
      std::string quoted = ", not '" + text + "'";
      if (arg == "--blocks") {
        if (!ParseNumber(text, options.blocks) || options.blocks < 0 ||
            options.blocks > fixtures::kMaxBlocks)
          return BadCommandLine("--blocks must be a whole number from 0 to " +
                                std::to_string(fixtures::kMaxBlocks) + quoted);
      } else if (arg == "--layout") {
        if (!ParseNumber(text, options.layout) || (options.layout != 7 && options.layout != 9))
          return BadCommandLine("--layout must be 7 or 9" + quoted);
        layoutGiven = true;
      } else if (!ParseNumber(text, options.seed)) {
        // There is no range test for the seed: its limits are those of the type of `options.seed`,
        // enforced by ParseNumber.
        return BadCommandLine("--seed must be a whole number from 0 to 4294967295" + quoted);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadCommandLine("unknown option '" + std::string(arg) + "'");
    } else if (haveDir) {
      return BadCommandLine("only one theater directory may be given ('" + options.dir + "' and '" +
                            std::string(arg) + "')");
    } else {
      options.dir = std::string(arg);
      haveDir = true;
    }
  }
  // An empty argument sets `haveDir` and is refused here, so "" followed by a real directory is
  // reported as two directories.
  if (!haveDir || options.dir.empty()) return BadCommandLine("no theater directory given");
  // Readers take a theater.map without its tail for the 7-byte layout, so the level files
  // must be written in it too.
  if (!options.withTail) {
    // Checked after the loop so that the order does not matter: "--no-tail --layout 9" and
    // "--layout 9 --no-tail" are both refused.
    if (layoutGiven && options.layout != 7)
      return BadCommandLine("--no-tail writes the 7-byte layout; it cannot go with --layout " +
                            std::to_string(options.layout));
    // Replaces the default 9 when no --layout was given.
    options.layout = 7;
  }

  std::string error;
  if (!fixtures::MakeTheater(options, &error)) {
    std::fprintf(stderr, "make-theater: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  return 0;
}
