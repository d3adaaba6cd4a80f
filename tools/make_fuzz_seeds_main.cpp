// make-fuzz-seeds: writes the seed corpus of every fuzz target (see tools/fuzz_seeds.h).

#include <cstdio>
#include <string>
#include <string_view>

#include "tools/fuzz_seeds.h"

namespace {

// These values are also spelled out in kUsage and expected by the program's test, so all three
// change together.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadCommandLine = 2;

constexpr const char* kUsage =
    "usage: make-fuzz-seeds OUTDIR\n"
    "\n"
    "Writes the seed inputs of every fuzz target as OUTDIR/<target>/<seed>, <target> being\n"
    "the target's name without \"fuzz_\": small valid theater, texture, level, elevation and\n"
    "command-line inputs framed as each target reads them, and a few near-valid variants.\n"
    "Existing seed files are overwritten; the same program writes the same bytes.\n"
    "\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad command line.\n";

int BadCommandLine(const std::string& text) {
  std::fprintf(stderr, "make-fuzz-seeds: %s\n", text.c_str());
  std::fprintf(stderr, "Try 'make-fuzz-seeds --help'.\n");
  return kExitBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Arguments are handled in order, so help wins over later mistakes but not over earlier ones:
    // "a b --help" ends at "b" with status 2.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A lone "-" is one character long and passes as a directory name.
    if (arg.size() > 1 && arg[0] == '-') return BadCommandLine("unknown option '" + std::string(arg) + "'");
    // An empty `outDir` means none given yet, so an empty argument counts as no directory at all.
    if (!outDir.empty()) return BadCommandLine("only one output directory may be given");
    outDir = std::string(arg);
  }
  if (outDir.empty()) return BadCommandLine("no output directory given");

  std::vector<fixtures::FuzzSeedSet> sets;
  std::string error;
  // Writing starts only after every seed was made, so a failed generation leaves OUTDIR untouched.
  // Whichever call fails has set `error`.
  if (!fixtures::MakeFuzzSeeds(sets, &error) || !fixtures::WriteFuzzSeeds(sets, outDir, &error)) {
    std::fprintf(stderr, "make-fuzz-seeds: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  return 0;
}
