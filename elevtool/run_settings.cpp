#include "elevtool/run_settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "platform/text_util.h"

namespace elevtool {
namespace {

using std::string_view;
constexpr auto npos = string_view::npos;

// Keywords match by prefix and without regard to case; what follows them plays no part.
using platform::StartsWithIgnoreCase;

/// The directives' keywords.
constexpr string_view kReplaceKeyword = "Replace";
constexpr string_view kUpdateKeyword = "Update";
constexpr string_view kElevKeyword = "Elev";
constexpr string_view kElevSaveKeyword = "ElevSave";
/// The level of a Replace whose "=" has no number after it.
constexpr std::int32_t kReplaceDefaultLevel = 2;
/// Values of an Elev directive: level, minElev, maxElev, latitude, longitude.
constexpr std::size_t kElevValues = 5;

// Steps over at most two characters, each a blank or a double quote, stopping at the
// first that is neither.
std::size_t SkipLeadIn(string_view line, std::size_t pos) {
  for (int i = 0; i < 2 && pos < line.size() && (line[pos] == ' ' || line[pos] == '"'); ++i) ++pos;
  return pos;
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A word of the line: where it starts and its text.
struct Word {
  std::size_t at = 0;
  string_view text;
};

// The words of line[from, to): runs of characters that are neither white space nor one
// of `stops`.
std::vector<Word> WordsIn(string_view line, std::size_t from, std::size_t to, string_view stops = {}) {
  std::vector<Word> words;
  auto ends = [&](char c) { return IsCSpace(c) || stops.find(c) != npos; };
  for (std::size_t p = from; p < to;) {
    if (ends(line[p])) {
      ++p;
      continue;
    }
    std::size_t q = p;
    while (q < to && !ends(line[q])) ++q;
    words.push_back({p, line.substr(p, q - p)});
    p = q;
  }
  return words;
}

// The white-space-delimited word of the line that holds position `at`, up to `end`.
string_view WordHolding(string_view line, std::size_t at, std::size_t end) {
  std::size_t start = at;
  while (start > 0 && !IsCSpace(line[start - 1])) --start;
  return line.substr(start, end - start);
}

// "%d" written whole: an optional sign and decimal digits, within int32.
bool WholeInt(string_view word, std::int32_t& out) {
  std::size_t p = 0;
  bool negative = false;
  if (p < word.size() && (word[p] == '+' || word[p] == '-')) negative = word[p++] == '-';
  if (p == word.size()) return false;
  long long value = 0;
  for (; p < word.size(); ++p) {
    if (word[p] < '0' || word[p] > '9') return false;
    value = value * 10 + (word[p] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// "%f" written whole: all of the word as strtof reads it in the C locale the program runs
// in (decimal, exponent, hex), and a finite value.
bool WholeFloat(string_view word, float& out) {
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// "$TW", in any case: the edition marker, the one word the grammar takes anywhere.
bool IsEditionWord(string_view word) { return word.size() == 3 && word[0] == '$' && StartsWithIgnoreCase(word.substr(1), "TW"); }

CommandLineParse& Refuse(CommandLineParse& out, CommandLineStop stop, string_view word, int value = 0) {
  out.stop = stop;
  out.badWord = std::string(word);
  out.badValue = value;
  return out;
}

// The level after the "=" at `eq` as the directives read it: white space skipped, then
// the text up to the next white space, "~" or double quote. A level that does not start
// right at the "=" is named alone; one that does, with the word that holds the "=".
struct LevelText {
  string_view text;
  string_view name;
};
LevelText LevelAfter(string_view line, std::size_t eq, std::size_t end) {
  std::size_t p = eq + 1;
  while (p < end && IsCSpace(line[p])) ++p;
  std::size_t q = p;
  while (q < end && !IsCSpace(line[q]) && line[q] != '~' && line[q] != '"') ++q;
  const string_view text = line.substr(p, q - p);
  return {text, p == eq + 1 ? WordHolding(line, eq, q) : text};
}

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

  // In front of the directive (on a line without one: anywhere) the only word the grammar
  // takes is the edition marker; anything else is a word it does not understand.
  std::size_t tilde = line.find('~');
  for (const Word& word : WordsIn(line, 0, tilde == npos ? line.size() : tilde))
    if (!IsEditionWord(word.text)) return Refuse(out, CommandLineStop::UnknownWord, word.text);
  if (tilde == npos) return out;
  string_view keyword = line.substr(tilde + 1);
  string_view directive = WordsIn(line, tilde, line.size()).front().text;

  if (StartsWithIgnoreCase(keyword, kReplaceKeyword)) {
    s.replaceMode = true;
    if (std::size_t eq = line.find('=', tilde + 1 + kReplaceKeyword.size()); eq != npos) {
      // An "=" with no number after it means level 2; anything else must be one.
      LevelText level = LevelAfter(line, eq, line.size());
      s.currentLevel = kReplaceDefaultLevel;
      if (!level.text.empty() && !WholeInt(level.text, s.currentLevel))
        return Refuse(out, CommandLineStop::BadLevel, level.name);
    }
    TakeUserPath(line, tilde, /*dropExtension=*/true, s);
    if (!LevelInRange(s.currentLevel)) {
      out.stop = CommandLineStop::LevelOutOfRange;
      out.badLevel = s.currentLevel;
    }
    return out;
  }

  if (StartsWithIgnoreCase(keyword, kUpdateKeyword)) {
    s.updateMode = true;
    TakeUserPath(line, tilde, /*dropExtension=*/false, s);
    return out;
  }

  if (!StartsWithIgnoreCase(keyword, kElevKeyword)) return Refuse(out, CommandLineStop::UnknownDirective, directive);
  s.saveElevations = StartsWithIgnoreCase(keyword, kElevSaveKeyword);
  std::size_t eq = line.find('=', tilde + 1 + kElevKeyword.size());
  if (eq == npos) return Refuse(out, CommandLineStop::NoLevel, directive);

  // "level minElev maxElev latitude longitude" up to the map file's "~", each value whole;
  // the values left out keep their defaults. The edition marker may stand among them.
  const std::size_t valuesEnd = std::min(line.find('~', eq + 1), line.size());
  std::vector<Word> values;
  for (const Word& word : WordsIn(line, eq + 1, valuesEnd, "\""))
    if (!IsEditionWord(word.text)) values.push_back(word);
  if (values.empty()) return Refuse(out, CommandLineStop::NoLevel, WordHolding(line, eq, eq + 1));
  if (values.size() > kElevValues) return Refuse(out, CommandLineStop::TooManyValues, values[kElevValues].text);
  std::int32_t level = 0;
  if (!WholeInt(values[0].text, level)) {
    // A level behind quotes is no text LevelAfter reads; the word itself is named then.
    const string_view name = LevelAfter(line, eq, valuesEnd).name;
    return Refuse(out, CommandLineStop::BadLevel, name.empty() ? values[0].text : name);
  }
  s.currentLevel = level;
  std::int32_t* integers[] = {&s.minElevation, &s.maxElevation};
  float* decimals[] = {&s.originLatitude, &s.originLongitude};
  for (std::size_t i = 1; i < values.size(); ++i) {
    const bool whole = i <= 2 ? WholeInt(values[i].text, *integers[i - 1]) : WholeFloat(values[i].text, *decimals[i - 3]);
    if (!whole) return Refuse(out, CommandLineStop::BadValue, values[i].text, static_cast<int>(i));
  }
  const int read = static_cast<int>(values.size());
  out.elevValuesRead = read;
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
  out.bmpUsageNeeded = s.bmpInput && read < static_cast<int>(kElevValues);

  if (!LevelInRange(s.multiLevel ? s.lastLevel : s.currentLevel)) {
    out.stop = CommandLineStop::LevelOutOfRange;
    out.badLevel = level;
  }
  return out;
}

void ShowRefusal(const CommandLineParse& parse, platform::Messages& messages) {
  static constexpr std::string_view kValueNames[] = {"", "MIN", "MAX", "LAT", "LON"};
  const std::string_view word = parse.badWord;
  switch (parse.stop) {
    case CommandLineStop::UnknownWord: texts::ShowBox(messages, texts::kUnknownWord, {word}); return;
    case CommandLineStop::UnknownDirective: texts::ShowBox(messages, texts::kUnknownDirective, {word}); return;
    case CommandLineStop::NoLevel: texts::ShowBox(messages, texts::kNoLevel, {word}); return;
    case CommandLineStop::BadLevel: texts::ShowBox(messages, texts::kBadLevel, {word}); return;
    case CommandLineStop::BadValue:
      texts::ShowBox(messages, parse.badValue <= 2 ? texts::kBadWholeValue : texts::kBadDecimalValue,
                     {word, kValueNames[std::clamp(parse.badValue, 0, 4)]});
      return;
    case CommandLineStop::TooManyValues: texts::ShowBox(messages, texts::kTooManyValues, {word}); return;
    case CommandLineStop::None:
    case CommandLineStop::NoMapFile:
    case CommandLineStop::NoSaveFile:
    case CommandLineStop::LevelOutOfRange: return;
  }
}

platform::OwnRequests FindOwnWords(string_view line) {
  const std::size_t end = std::min({line.find('~'), line.find('@'), line.size()});
  std::vector<string_view> words;
  for (const Word& word : WordsIn(line, 0, end)) words.push_back(word.text);
  return platform::FindOwnRequests(words, platform::LetterCase::Ignored);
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
    default:
      ShowRefusal(parse, messages);
      out.exitCode = kExitRefusedCommandLine;
      return out;
  }
  if (parse.bmpUsageNeeded) texts::ShowBox(messages, texts::kBmpMissingArguments);
  out.proceed = true;
  out.exitCode = 0;
  return out;
}

}  // namespace elevtool
