// make-bmp: writes a generated elevation bitmap (see tools/elev/elev_fixture.h).

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/elev/elev_fixture.h"

namespace {

// Returned only after the options have passed the checks in main, so a caller that sees 1 knows
// the command line itself was accepted.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadCommandLine = 2;

constexpr const char* kUsage =
    "usage: make-bmp FILE --width W --height H [--constant B,G,R | --ramp] [--bits 8|24|32]\n"
    "                [--top-down] [--core-header] [--no-file-header]\n"
    "\n"
    "Writes a bitmap of W x H pixels (24 bits, bottom row first, white by default).\n"
    "\n"
    "  --constant B,G,R   every pixel these blue, green, red bytes\n"
    "  --ramp             bytes that change with every pixel\n"
    "  --bits N           8 (grey palette), 24 or 32 bits per pixel\n"
    "  --top-down         negative height, top row first\n"
    "  --core-header      the old 12-byte information header\n"
    "  --no-file-header   start with the information header\n"
    "  --help             show this text\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be written, 2 bad command line.\n";

int BadCommandLine(const std::string& text) {
  std::fprintf(stderr, "make-bmp: %s\nTry 'make-bmp --help'.\n", text.c_str());
  return kExitBadCommandLine;
}

// Succeeds only if from_chars uses up the whole text: "12" passes, while "", " 12", "+12" and
// "12x" fail. The type of `out` sets the range. Do not use `out` after a failure, since "12x" has
// already stored 12.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Cuts one number off the front per turn. For "10,20,30" the first turn stores 10 and leaves
// "20,30"; the last finds no comma, so substr takes the rest. A value such as 256 does not fit the
// byte and fails.
bool ParseColour(std::string_view text, std::array<std::uint8_t, 3>& out) {
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = text.find(',');
    // A comma must follow the first two numbers and not the third, which refuses both "1,2" and
    // "1,2,3,4".
    if ((i < 2) != (comma != std::string_view::npos)) return false;
    if (!ParseNumber(text.substr(0, comma), out[i])) return false;
    text = i < 2 ? text.substr(comma + 1) : std::string_view();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  elev_fixtures::BmpOptions options;
  std::string path;
  bool haveWidth = false, haveHeight = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // --ramp and --constant set the same field, so the later one on the command line wins.
    if (arg == "--ramp") { options.pattern = elev_fixtures::BmpPattern::Ramp; continue; }
    if (arg == "--top-down") { options.topDown = true; continue; }
    if (arg == "--core-header") { options.infoHeaderSize = 12; continue; }
    if (arg == "--no-file-header") { options.fileHeader = false; continue; }
    // The options without a value must be handled above, because this branch takes the next
    // argument whatever it looks like. A bare "--" or "-x" is not caught here and becomes the file
    // name.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      if (i + 1 >= argc) return BadCommandLine(std::string(arg) + " needs a value");
      std::string_view value = argv[++i];
      std::string bad = std::string(arg) + ": '" + std::string(value) + "' is not ";
      if (arg == "--width") {
        if (!ParseNumber(value, options.width)) return BadCommandLine(bad + "a number");
        haveWidth = true;
      } else if (arg == "--height") {
        if (!ParseNumber(value, options.height)) return BadCommandLine(bad + "a number");
        haveHeight = true;
      } else if (arg == "--bits") {
        if (!ParseNumber(value, options.bitsPerPixel)) return BadCommandLine(bad + "a number");
      } else if (arg == "--constant") {
        if (!ParseColour(value, options.constant)) return BadCommandLine(bad + "B,G,R with bytes 0 to 255");
        options.pattern = elev_fixtures::BmpPattern::Constant;
      } else {
        return BadCommandLine("unknown option '" + std::string(arg) + "'");
      }
      continue;
    }
    if (!path.empty()) return BadCommandLine("only one file may be given");
    path = std::string(arg);
  }
  if (path.empty()) return BadCommandLine("no file given");
  if (!haveWidth || !haveHeight) return BadCommandLine("--width and --height are needed");
  std::string error;
  // Limits are checked once the loop is done, so the order of the options does not matter; a
  // refusal here still counts as a bad command line.
  if (!elev_fixtures::ValidBmpOptions(options, &error)) return BadCommandLine(error);
  if (!elev_fixtures::WriteBmp(options, path, &error)) {
    std::fprintf(stderr, "make-bmp: %s\n", error.c_str());
    return kExitWriteFailed;
  }
  return 0;
}
