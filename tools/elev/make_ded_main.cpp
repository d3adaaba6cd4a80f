// make-ded: writes a generated MultiGen DED elevation file (see tools/elev/elev_fixture.h).

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/elev/elev_fixture.h"

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitBadCommandLine = 2;

constexpr const char* kUsage =
    "usage: make-ded FILE [--south S] [--west W] [--lat-cells N] [--lon-cells M]\n"
    "                [--rows R] [--columns C] [--degrees D] [--relief | --constant V]\n"
    "                [--seed S] [--little-endian-offset] [--missing LAT,LON]...\n"
    "\n"
    "Writes a DED file of N x M cells from the whole-degree corner S, W.\n"
    "\n"
    "  --south S, --west W       south-west corner in whole degrees (default 34, 123)\n"
    "  --lat-cells N, --lon-cells M  cells each way, 1 to 30 (default 1)\n"
    "  --rows R, --columns C     elevations per profile, profiles per cell (default 1201)\n"
    "  --degrees D               degrees per cell side (default 1)\n"
    "  --relief                  smooth seeded hills instead of the placement ramp\n"
    "  --constant V              every elevation V metres\n"
    "  --seed S                  pattern seed (default 1)\n"
    "  --little-endian-offset    store the summary offset little-endian\n"
    "  --missing LAT,LON         leave that cell (indices from the south-west) out\n"
    "  --help                    show this text\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be written, 2 bad command line.\n";

int BadCommandLine(const std::string& text) {
  std::fprintf(stderr, "make-ded: %s\nTry 'make-ded --help'.\n", text.c_str());
  return kExitBadCommandLine;
}

// The type of `out` decides what is allowed: for an int field "1.5" fails, since from_chars stops
// at the point and leaves text over. Signed fields take negative values, but a leading plus or
// space is refused.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  elev_fixtures::DedOptions options;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Shares `pattern` with --constant, so "--constant 5 --relief" ends up with relief.
    if (arg == "--relief") {
      options.pattern = elev_fixtures::DedPattern::Relief;
      continue;
    }
    if (arg == "--little-endian-offset") {
      options.littleEndianOffset = true;
      continue;
    }
    // From here on the next argument belongs to this option. It is not tested for dashes, which
    // lets "--south -10" pass a negative corner; a flag without a value must therefore be matched
    // before this point.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      if (i + 1 >= argc) return BadCommandLine(std::string(arg) + " needs a value");
      std::string_view value = argv[++i];
      std::string bad = std::string(arg) + ": '" + std::string(value) + "' is not ";
      // Shared by the numeric options so that one message after the chain serves them; --missing
      // reports for itself because it expects a pair.
      bool ok = true;
      if (arg == "--south") ok = ParseNumber(value, options.south);
      else if (arg == "--west") ok = ParseNumber(value, options.west);
      else if (arg == "--lat-cells") ok = ParseNumber(value, options.latitudeCells);
      else if (arg == "--lon-cells") ok = ParseNumber(value, options.longitudeCells);
      else if (arg == "--rows") ok = ParseNumber(value, options.rows);
      else if (arg == "--columns") ok = ParseNumber(value, options.columns);
      else if (arg == "--degrees") ok = ParseNumber(value, options.cellDegrees);
      else if (arg == "--seed") ok = ParseNumber(value, options.seed);
      else if (arg == "--constant") {
        ok = ParseNumber(value, options.constant);
        options.pattern = elev_fixtures::DedPattern::Constant;
      } else if (arg == "--missing") {
        // For "1,0" the comma is at 1, giving first 1 and second 0. The comma has to be tested
        // first: npos + 1 wraps to 0, so without the test a plain "5" would be read as 5,5.
        // "1,2,3" fails because "2,3" is not a number.
        std::size_t comma = value.find(',');
        std::pair<int, int> cell;
        ok = comma != std::string_view::npos && ParseNumber(value.substr(0, comma), cell.first) &&
             ParseNumber(value.substr(comma + 1), cell.second);
        if (!ok) return BadCommandLine(bad + "LAT,LON");
        // Appends, so the option can be repeated, one cell each time.
        options.missingCells.push_back(cell);
      } else {
        return BadCommandLine("unknown option '" + std::string(arg) + "'");
      }
      if (!ok) return BadCommandLine(bad + "a number");
      continue;
    }
    // An argument with a single dash, other than -h, also arrives here and is taken as the file
    // name.
    if (!path.empty()) return BadCommandLine("only one file may be given");
    path = std::string(arg);
  }
  if (path.empty()) return BadCommandLine("no file given");
  std::string error;
  // Runs before WriteDed, so refused options end with status 2 and no attempt to write.
  if (!elev_fixtures::ValidDedOptions(options, &error)) return BadCommandLine(error);
  if (!elev_fixtures::WriteDed(options, path, &error)) {
    std::fprintf(stderr, "make-ded: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  return 0;
}
