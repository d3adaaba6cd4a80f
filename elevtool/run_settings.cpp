#include "elevtool/run_settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "elevtool/elevtool_texts.h"
#include "platform/text_util.h"

namespace elevtool {
namespace {

using std::string_view;
constexpr auto npos = string_view::npos;

// Keywords match by prefix and without regard to case; what follows them plays no part.
using platform::StartsWithIgnoreCase;

// Steps over at most two characters, each a blank or a double quote, stopping at the
// first that is neither.
std::size_t SkipLeadIn(string_view line, std::size_t pos) {
  for (int i = 0; i < 2 && pos < line.size() && (line[pos] == ' ' || line[pos] == '"'); ++i) ++pos;
  return pos;
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Conversions with the syntax of sscanf: each skips leading white space; nothing is read
// when no number starts there.
class Scanner {
 public:
  explicit Scanner(string_view text) : text_(text) {}

  // "%d": optional sign and decimal digits. Values beyond int32 saturate (sscanf leaves
  // them undefined).
  bool Int(std::int32_t& out) {
    SkipSpace();
    std::size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    std::size_t digits = p;
    long long value = 0;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
      if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text_[p] - '0');
      ++p;
    }
    if (p == digits) return false;
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    out = static_cast<std::int32_t>(value);
    pos_ = p;
    return true;
  }

  // "%f": the syntax of strtof (decimal, exponent, inf, nan, hex) in the C locale the
  // program runs in.
  bool Float(float& out) {
    SkipSpace();
    std::string rest(text_.substr(pos_));
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(rest.c_str(), &end);
    if (end == rest.c_str()) return false;
    out = value;
    pos_ += static_cast<std::size_t>(end - rest.c_str());
    return true;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsCSpace(text_[pos_])) ++pos_;
  }
  string_view text_;
  std::size_t pos_ = 0;
};

// Position of the dot that starts the extension of `path`, or npos. A dot inside a
// directory name is not an extension.
std::size_t ExtensionDot(string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == npos) return npos;
  std::size_t separator = path.find_last_of("\\/");
  if (separator != npos && separator > dot) return npos;
  return dot;
}

string_view DropLast(string_view text) { return text.empty() ? text : text.substr(0, text.size() - 1); }

// The path of Replace and Update: after the last "~" of the line, unless that is the
// directive's own. A quoted path loses its closing quote (the line's last character)
// and, for Replace, its extension.
void TakeUserPath(string_view line, std::size_t directiveTilde, bool dropExtension, RunSettings& s) {
  std::size_t last = line.rfind('~');
  if (last == directiveTilde) return;
  string_view path = line.substr(SkipLeadIn(line, last + 1));
  if (path.find('"') != npos) {
    path = DropLast(path);
    if (dropExtension) {
      std::size_t dot = ExtensionDot(path);
      if (dot != npos) path = path.substr(0, dot);
    }
  }
  s.userFile = std::string(path);
}

void ParseOverride(string_view line, std::size_t at, RunSettings& s) {
  s.theaterOverride = true;
  std::size_t start = SkipLeadIn(line, at + 1);
  string_view rest = line.substr(start);
  string_view name;
  std::size_t searchFrom;  // where the name ends: the directory's "@" is sought from here
  if (std::size_t quote = rest.find('"'); quote != npos) {
    name = rest.substr(0, quote);
    searchFrom = start + quote;
  } else if (std::size_t next = rest.find('@'); next != npos) {
    // The character in front of the next "@" (normally the separating blank) is dropped.
    name = rest.substr(0, next > 0 ? next - 1 : 0);
    searchFrom = start + next;
  } else {
    name = rest;
    searchFrom = line.size();
  }
  s.theaterName = std::string(name.substr(0, kMaxTheaterName));

  std::size_t second = line.find('@', searchFrom);
  if (second == npos) return;
  string_view directory = line.substr(SkipLeadIn(line, second + 1));
  if (directory.find('"') != npos) directory = DropLast(directory);
  s.overrideDirectory = std::string(directory);
}

// The map file (and, for ElevSave, the save file) of an elevation directive, after `eq`.
CommandLineStop ParseElevationFiles(string_view line, std::size_t eq, RunSettings& s) {
  std::size_t mapTilde = line.find('~', eq + 1);
  if (mapTilde == npos) return CommandLineStop::NoMapFile;
  std::size_t start = SkipLeadIn(line, mapTilde + 1);
  if (!s.saveElevations) {
    string_view rest = line.substr(start);
    s.mapFile = std::string(rest.substr(0, rest.find('"')));
    return CommandLineStop::None;
  }
  // A quoted map file ends at its closing quote, so a "~" inside it (a short name such as
  // PROGRA~1) is not taken for the save file's; an unquoted one ends in front of the next "~".
  bool quoted = line.substr(mapTilde + 1, start - mapTilde - 1).find('"') != npos;
  std::size_t closing = quoted ? line.find('"', start) : npos;
  std::size_t saveTilde = line.find('~', closing != npos ? closing : start);
  if (saveTilde == npos) return CommandLineStop::NoSaveFile;
  if (closing != npos) {
    s.mapFile = std::string(line.substr(start, closing - start));
  } else {
    string_view span = line.substr(start, saveTilde - start);
    std::size_t quote = span.find('"');
    s.mapFile = std::string(quote != npos ? span.substr(0, quote) : DropLast(span));
  }
  string_view save = line.substr(SkipLeadIn(line, line.rfind('~') + 1));
  s.userFile = std::string(save.substr(0, save.find('"')));
  return CommandLineStop::None;
}

bool LevelInRange(std::int32_t level) { return level >= kFirstLevel && level <= kLastLevel; }

}  // namespace

CommandLineParse ParseCommandLine(string_view line) {
  CommandLineParse out;
  RunSettings& s = out.settings;
  // The line is C text: nothing after a NUL belongs to it.
  if (std::size_t nul = line.find('\0'); nul != npos) line = line.substr(0, nul);

  if (std::size_t dollar = line.find('$'); dollar != npos && StartsWithIgnoreCase(line.substr(dollar + 1), "TW"))
    s.laterEdition = true;

  if (std::size_t at = line.find('@'); at != npos) {
    ParseOverride(line, at, s);
    return out;
  }

  std::size_t tilde = line.find('~');
  if (tilde == npos) return out;
  string_view keyword = line.substr(tilde + 1);

  if (StartsWithIgnoreCase(keyword, "Replace")) {
    s.replaceMode = true;
    if (std::size_t eq = line.find('=', tilde + 1 + 7); eq != npos) {
      // sscanf "%d"; an "=" without a number means level 2.
      std::int32_t level = 2;
      Scanner(line.substr(eq + 1)).Int(level);
      s.currentLevel = level;
    }
    TakeUserPath(line, tilde, /*dropExtension=*/true, s);
    if (!LevelInRange(s.currentLevel)) {
      out.stop = CommandLineStop::LevelOutOfRange;
      out.badLevel = s.currentLevel;
    }
    return out;
  }

  if (StartsWithIgnoreCase(keyword, "Update")) {
    s.updateMode = true;
    TakeUserPath(line, tilde, /*dropExtension=*/false, s);
    return out;
  }

  if (!StartsWithIgnoreCase(keyword, "Elev")) return out;
  s.saveElevations = StartsWithIgnoreCase(keyword, "ElevSave");
  std::size_t eq = line.find('=', tilde + 1 + 4);
  if (eq == npos) return out;

  // sscanf(text, "%d %d %d %f %f", level, minElev, maxElev, latitude, longitude): reading
  // stops at the first value that does not convert; the others keep their defaults.
  Scanner scan(line.substr(eq + 1));
  std::int32_t level = 0;
  int read = 0;
  if (scan.Int(level)) {
    s.currentLevel = level;
    ++read;
    if (scan.Int(s.minElevation)) {
      ++read;
      if (scan.Int(s.maxElevation)) {
        ++read;
        if (scan.Float(s.originLatitude)) {
          ++read;
          if (scan.Float(s.originLongitude)) ++read;
        }
      }
    }
  }
  out.elevValuesRead = read;
  if (read == 0) return out;
  s.elevationMode = true;
  if (s.currentLevel < 0) {
    s.multiLevel = true;
    s.lastLevel = s.currentLevel == INT32_MIN ? INT32_MAX : -s.currentLevel;
    s.currentLevel = 0;
  }

  out.stop = ParseElevationFiles(line, eq, s);
  if (out.stop != CommandLineStop::None) return out;

  std::size_t dot = ExtensionDot(s.mapFile);
  s.bmpInput = dot != npos && StartsWithIgnoreCase(string_view(s.mapFile).substr(dot + 1), "bmp");
  out.bmpUsageNeeded = s.bmpInput && read < 5;

  if (!LevelInRange(s.multiLevel ? s.lastLevel : s.currentLevel)) {
    out.stop = CommandLineStop::LevelOutOfRange;
    out.badLevel = level;
  }
  return out;
}

StartupSettings ReadRunSettings(string_view line, platform::Messages& messages) {
  CommandLineParse parse = ParseCommandLine(line);
  StartupSettings out;
  out.settings = std::move(parse.settings);
  switch (parse.stop) {
    case CommandLineStop::NoMapFile:
      texts::ShowBox(messages, texts::kNoMapFile);
      return out;
    case CommandLineStop::NoSaveFile:
      texts::ShowBox(messages, texts::kNoSaveFile);
      return out;
    case CommandLineStop::LevelOutOfRange:
      texts::ShowBox(messages, texts::kLevelOutOfRange, {std::to_string(parse.badLevel)});
      return out;
    case CommandLineStop::None:
      break;
  }
  if (parse.bmpUsageNeeded) texts::ShowBox(messages, texts::kBmpMissingArguments);
  out.proceed = true;
  out.exitCode = 0;
  return out;
}

}  // namespace elevtool
