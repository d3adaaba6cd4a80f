/*
 * Turns a subcommand command line into a RunSettings, or into one fault naming the word that could
 * not be used, and writes the matching fault, usage and help texts. A static table of rules per
 * subcommand drives it all: parsing reads from it which options and how many operands are allowed,
 * and the usage and help builders read their wording from it. Parsing scans the words once,
 * stopping at the first fault or help request, then checks what depends on the whole line, and
 * only then sets the mode and file fields. The settings therefore mean something only when the
 * result has neither a fault nor the help flag.
 */
#include "elevtool/subcommand_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "elevtool/dem_import.h"
#include "elevtool/elevtool_texts.h"
#include "platform/path_text.h"
#include "platform/text_util.h"

namespace elevtool {
namespace {

using std::string_view;

/// What a subcommand takes besides COMMON.
struct SubcommandRules {
  // Matched exactly, case included; its length also tells SubcommandUsage how much to cut from the
  // front of `usage`.
  string_view word;
  bool levelOption;   ///< --level
  // Also admits --resampling (see Takes) and selects the values section of the help.
  bool elevOptions;   ///< --levels, --min, --max, --lat, --lon
  bool levelNeeded;   ///< --level (or, with elevOptions, --levels) must be given
  // Operand names in order: their number is the exact count required, and the first one not
  // supplied becomes the fault's word.
  std::vector<string_view> operands;
  string_view usage;
  string_view help;
};

// Built on first use and kept until the program ends, so the pointers RulesOf hands out stay
// valid.
const std::vector<SubcommandRules>& AllSubcommands() {
  static const std::vector<SubcommandRules> all = {
      {"normals", false, false, false, {}, texts::kSubNormalsUsage, texts::kSubNormalsHelp},
      {"replace", true, false, true, {"BASE"}, texts::kSubReplaceUsage, texts::kSubReplaceHelp},
      {"update", false, false, false, {"FILE"}, texts::kSubUpdateUsage, texts::kSubUpdateHelp},
      {"elev", true, true, true, {"MAPFILE"}, texts::kSubElevUsage, texts::kSubElevHelp},
      {"elevsave", true, true, true, {"MAPFILE", "SAVEFILE"}, texts::kSubElevSaveUsage, texts::kSubElevSaveHelp},
  };
  return all;
}

// The rules for an exact match of `word`, or null, which callers must test before use.
const SubcommandRules* RulesOf(string_view word) {
  for (const SubcommandRules& rules : AllSubcommands())
    if (rules.word == word) return &rules;
  return nullptr;
}

// Identifies an option independently of its spelling, for the switches in Takes and
// ParseSubcommandLine.
enum class Option { Level, Levels, Min, Max, Lat, Lon, Resampling, Theater, Name, LaterEdition, Help };

struct OptionRule {
  string_view name;
  Option option;
  // When true, the value comes after '=' or is the next argument; when false, an attached "=value"
  // is a fault.
  bool takesValue;
};

constexpr OptionRule kOptions[] = {
    {"--level", Option::Level, true},         {"--levels", Option::Levels, true},
    {"--min", Option::Min, true},             {"--max", Option::Max, true},
    {"--lat", Option::Lat, true},             {"--lon", Option::Lon, true},
    {"--resampling", Option::Resampling, true},
    {"--theater", Option::Theater, true},     {"--name", Option::Name, true},
    {"--later-edition", Option::LaterEdition, false}, {"--help", Option::Help, false},
};

// Whether this subcommand accepts `option`. An option without a case here is accepted by every
// subcommand, so a new restricted one must be added to the switch.
bool Takes(const SubcommandRules& rules, Option option) {
  switch (option) {
    case Option::Level: return rules.levelOption;
    case Option::Levels:
    case Option::Min:
    case Option::Max:
    case Option::Lat:
    case Option::Lon:
    case Option::Resampling: return rules.elevOptions;
    default: return true;
  }
}

// The whole text must be one decimal integer that fits 32 bits: "-12" gives -12, while "12m",
// "+12", " 12" and an empty text give nothing. The test of `ptr` against `end` is what refuses
// trailing characters, since from_chars stops at them without an error.
std::optional<std::int32_t> WholeNumber(string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Like WholeNumber but for a float, with exponents allowed ("1.5e1" is 15). from_chars also
// accepts "inf" and "nan" as numbers, hence the isfinite test.
std::optional<float> Decimal(string_view text) {
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Compares with the spelling ResamplingName gives each method, case included. A new method is
// accepted here only once it is in this list.
std::optional<Resampling> ResamplingNamed(string_view text) {
  for (Resampling method : {Resampling::Near, Resampling::Bilinear, Resampling::Cubic, Resampling::Average})
    if (text == ResamplingName(method)) return method;
  return std::nullopt;
}

bool LevelInRange(std::int32_t level) { return level >= kFirstLevel && level <= kLastLevel; }

// The theater's name by default: the directory's last component, trailing slashes aside.
std::string LastComponent(string_view dir) {
  while (dir.size() > 1 && platform::IsPathSeparator(dir.back())) dir.remove_suffix(1);
  const std::size_t slash = platform::LastSeparator(dir);
  if (slash != string_view::npos && dir.size() > 1) dir.remove_prefix(slash + 1);
  return std::string(dir.substr(0, kMaxTheaterName));
}

// Goes by the name alone. The dot must come after the last separator, so "a.bmp/map" does not
// count; the extension only has to begin with "bmp" in either case, so "MAP.BMP" does.
bool IsBmpPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = platform::LastSeparator(path);
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return false;
  return platform::StartsWithIgnoreCase(string_view(path).substr(dot + 1), "bmp");
}

// Records the fault in `out` and returns it, so a caller can write `return Fault(...)`. The words
// are copied into strings, so the result does not depend on the argument list staying alive.
SubcommandParse& Fault(SubcommandParse& out, SubcommandFault fault, string_view word, string_view option = {}) {
  out.fault = fault;
  out.word = std::string(word);
  out.option = std::string(option);
  return out;
}

/// The widest line a usage may have: an 80-column terminal wraps a line that fills its
/// last column.
constexpr std::size_t kUsageColumns = 79;

/// The groups of a usage's words that stay on one line: a bracketed or parenthesised
/// group whole, and an option with the value that follows it ("--level N").
std::vector<std::string> UsageGroups(string_view words) {
  std::vector<std::string> tokens;
  int depth = 0;
  std::string token;
  for (const char c : words) {
    // Only a space outside all brackets ends a token, so "[--min M]" stays one token although it
    // contains a space.
    if (c == ' ' && depth == 0) {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
      continue;
    }
    if (c == '[' || c == '(') ++depth;
    // An unmatched closing bracket leaves the depth at zero rather than making it negative, which
    // would stop later spaces from splitting.
    if ((c == ']' || c == ')') && depth > 0) --depth;
    token += c;
  }
  if (!token.empty()) tokens.push_back(std::move(token));

  std::vector<std::string> groups;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string group = tokens[i];
    // A token counts as the value if it does not itself start an option or a bracketed group:
    // "--level N [--min M] FILE" gives the groups "--level N", "[--min M]" and "FILE". An option
    // without a value directly before a plain operand would be joined to it as well.
    const bool valueFollows = i + 1 < tokens.size() && !tokens[i + 1].starts_with('-') &&
                              !tokens[i + 1].starts_with('[') && !tokens[i + 1].starts_with('(');
    // Advancing `i` here consumes the value, so it does not appear again as a group of its own.
    if (group.starts_with('-') && valueFollows) group += " " + tokens[++i];
    groups.push_back(std::move(group));
  }
  return groups;
}

/// `lead` and the `groups` as lines of at most kUsageColumns (a group longer than a line
/// has one of its own), each continuation indented under the first group.
std::string WrapUsage(const std::string& lead, const std::vector<std::string>& groups) {
  std::string usage = lead;
  // Offset in `usage` where the current line begins; the line's length is the distance from here
  // to the end.
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // The 1 is the space before the group: on a line of 70 characters a group of 8 makes 79 and
    // fits, one of 9 wraps. The first group is never moved, so the lead does not stand alone.
    if (i > 0 && usage.size() - lineStart + 1 + groups[i].size() > kUsageColumns) {
      usage += '\n';
      lineStart = usage.size();
      // `lead` ends with its own space, so padding to its full length puts the continuation
      // exactly under the first group.
      usage.append(lead.size(), ' ');
    } else if (i > 0) {
      usage += ' ';
    }
    usage += groups[i];
  }
  return usage;
}

}  // namespace

// Uses the same table as the parser, so a word accepted here is one ParseSubcommandLine has rules
// for.
bool IsSubcommandWord(string_view word) { return RulesOf(word) != nullptr; }

// A repeated option replaces its earlier value. On a fault or a help request it returns at once,
// with whatever settings were filled so far.
SubcommandParse ParseSubcommandLine(std::span<const std::string> args) {
  SubcommandParse out;
  if (!args.empty()) out.subcommand = args[0];
  const SubcommandRules* rules = RulesOf(out.subcommand);
  // An empty argument list ends here too, as an unknown option with an empty word.
  if (rules == nullptr) return Fault(out, SubcommandFault::UnknownOption, out.subcommand);
  RunSettings& s = out.settings;
  s.nativePaths = true;

  std::optional<std::int32_t> level;
  // Kept apart from `level` so that giving both is noticed in either order; "0-0" still counts as
  // given.
  std::optional<std::int32_t> lastLevel;  // --levels 0-N
  std::optional<std::string> theater, name;
  string_view nameWord;
  // Views into `args`, copied into the settings only after their number has been checked.
  std::vector<string_view> operands;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const string_view arg = args[i];
    // A lone "-" is an operand, and after "--" so is every word, even one that starts with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      out.help = true;
      return out;
    }
    const std::size_t eq = arg.find('=');
    // Without '=' the position is npos and the whole argument is the name. Only the first '='
    // splits, so "--theater=a=b" has the value "a=b".
    const string_view optionName = arg.substr(0, eq);
    const OptionRule* found = nullptr;
    for (const OptionRule& option : kOptions)
      if (option.name == optionName && Takes(*rules, option.option)) found = &option;
    // An option that belongs to another subcommand ends here as well: "normals --level 2" reports
    // --level.
    if (found == nullptr) return Fault(out, SubcommandFault::UnknownOption, optionName);
    string_view value;
    if (!found->takesValue) {
      if (eq != string_view::npos) return Fault(out, SubcommandFault::UnexpectedValue, optionName);
    } else if (eq != string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // Taken whatever it looks like, so "--min -50" works, and "--theater --name" makes "--name"
      // the directory.
      value = args[++i];
    } else {
      return Fault(out, SubcommandFault::MissingValue, optionName);
    }

    switch (found->option) {
      case Option::Help:
        // Faults in earlier words have already been returned; later words are not looked at.
        out.help = true;
        return out;
      case Option::LaterEdition:
        s.laterEdition = true;
        break;
      case Option::Theater:
        theater = std::string(value);
        break;
      case Option::Name:
        name = std::string(value);
        nameWord = optionName;
        break;
      case Option::Level: {
        if (lastLevel) return Fault(out, SubcommandFault::LevelAndLevels, optionName);
        const std::optional<std::int32_t> n = WholeNumber(value);
        if (!n) return Fault(out, SubcommandFault::NotWholeNumber, value, optionName);
        if (!LevelInRange(*n)) return Fault(out, SubcommandFault::LevelOutOfRange, value, optionName);
        level = n;
        break;
      }
      case Option::Levels: {
        if (level) return Fault(out, SubcommandFault::LevelAndLevels, optionName);
        // With "0-3" the part after the prefix gives 3. "3", "1-3" and "0-x" all give nothing and
        // share one fault with an N out of range.
        const std::optional<std::int32_t> n = value.starts_with("0-") ? WholeNumber(value.substr(2)) : std::nullopt;
        if (!n || !LevelInRange(*n)) return Fault(out, SubcommandFault::BadLevelRange, value, optionName);
        lastLevel = n;
        break;
      }
      case Option::Min:
      case Option::Max: {
        const std::optional<std::int32_t> n = WholeNumber(value);
        if (!n) return Fault(out, SubcommandFault::NotWholeNumber, value, optionName);
        (found->option == Option::Min ? s.minElevation : s.maxElevation) = *n;
        break;
      }
      case Option::Resampling: {
        const std::optional<Resampling> method = ResamplingNamed(value);
        if (!method) return Fault(out, SubcommandFault::NotResampling, value, optionName);
        s.resampling = *method;
        break;
      }
      case Option::Lat:
      case Option::Lon: {
        const std::optional<float> degrees = Decimal(value);
        if (!degrees) return Fault(out, SubcommandFault::NotDecimal, value, optionName);
        (found->option == Option::Lat ? s.originLatitude : s.originLongitude) = *degrees;
        break;
      }
    }
  }

  // These checks wait for the end of the scan because options and operands may come in any order;
  // --name may precede --theater.
  if (name && !theater) return Fault(out, SubcommandFault::NameWithoutTheater, nameWord);
  if (rules->levelNeeded && !level && !lastLevel)
    return Fault(out, SubcommandFault::NoLevel, rules->elevOptions ? "--level N or --levels 0-N" : "--level N");
  // The number of operands given is also the index of the first one lacking: "elevsave --level 1
  // MAP" has one, so "SAVEFILE" is named.
  if (operands.size() < rules->operands.size())
    return Fault(out, SubcommandFault::MissingOperand, rules->operands[operands.size()]);
  if (operands.size() > rules->operands.size())
    return Fault(out, SubcommandFault::ExtraOperand, operands[rules->operands.size()]);

  if (theater) {
    s.theaterOverride = true;
    s.overrideDirectory = *theater;
    s.theaterName = name ? name->substr(0, kMaxTheaterName) : LastComponent(*theater);
  }
  // "--levels 0-0" is a single level, so it leaves multiLevel alone and runs exactly like "--level
  // 0".
  if (lastLevel && *lastLevel > 0) {
    s.multiLevel = true;
    s.lastLevel = *lastLevel;
  }
  // Zero also when --levels was given, which is the first level of its range.
  s.currentLevel = level.value_or(0);
  // "normals" matches no branch and sets no mode. The operand count was checked above, so the
  // indexes below are within bounds. `userFile` holds a different operand in each mode: BASE, FILE
  // or SAVEFILE.
  const string_view word = rules->word;
  if (word == "replace") {
    s.replaceMode = true;
    s.userFile = std::string(operands[0]);
  } else if (word == "update") {
    s.updateMode = true;
    s.userFile = std::string(operands[0]);
  } else if (rules->elevOptions) {
    s.elevationMode = true;
    s.saveElevations = word == "elevsave";
    s.mapFile = std::string(operands[0]);
    if (s.saveElevations) s.userFile = std::string(operands[1]);
    s.bmpInput = IsBmpPath(s.mapFile);
  }
  return out;
}

// For faults about a value, `word` is the value and `option` its option; for the others `word`
// alone names the culprit. No fault gives an empty string.
std::string SubcommandFaultLine(const SubcommandParse& parse) {
  const string_view sub = parse.subcommand, word = parse.word, option = parse.option;
  switch (parse.fault) {
    case SubcommandFault::None: return {};
    case SubcommandFault::UnknownOption: return platform::FormatText(texts::kSubUnknownOption, {sub, word});
    case SubcommandFault::MissingValue: return platform::FormatText(texts::kSubMissingValue, {sub, word});
    case SubcommandFault::UnexpectedValue: return platform::FormatText(texts::kSubUnexpectedValue, {sub, word});
    case SubcommandFault::NotWholeNumber: return platform::FormatText(texts::kSubNotWholeNumber, {sub, option, word});
    case SubcommandFault::NotDecimal: return platform::FormatText(texts::kSubNotDecimal, {sub, option, word});
    case SubcommandFault::LevelOutOfRange: return platform::FormatText(texts::kSubLevelOutOfRange, {sub, option, word});
    case SubcommandFault::BadLevelRange: return platform::FormatText(texts::kSubBadLevelRange, {sub, option, word});
    case SubcommandFault::NotResampling: return platform::FormatText(texts::kSubNotResampling, {sub, option, word});
    case SubcommandFault::LevelAndLevels: return platform::FormatText(texts::kSubLevelAndLevels, {sub});
    case SubcommandFault::NoLevel: return platform::FormatText(texts::kSubNoLevel, {sub, word});
    case SubcommandFault::NameWithoutTheater: return platform::FormatText(texts::kSubNameWithoutTheater, {sub, word});
    case SubcommandFault::MissingOperand: return platform::FormatText(texts::kSubMissingOperand, {sub, word});
    case SubcommandFault::ExtraOperand: return platform::FormatText(texts::kSubExtraOperand, {sub, word});
  }
  return {};
}

// Empty for a word that is no subcommand.
std::string SubcommandUsage(string_view subcommand) {
  const SubcommandRules* rules = RulesOf(subcommand);
  if (rules == nullptr) return {};
  const std::string lead = platform::FormatText(texts::kSubUsageFormat, {rules->word}) + " ";
  // The usage text starts with the subcommand word and a space, which `lead` already shows, so
  // both are cut. The common options are filled in before grouping so that they wrap like the
  // rest.
  const std::string words = platform::FormatText(rules->usage, {texts::kSubCommon}).substr(rules->word.size() + 1);
  return WrapUsage(lead, UsageGroups(words));
}

std::string SubcommandHelp(string_view subcommand) {
  const SubcommandRules* rules = RulesOf(subcommand);
  if (rules == nullptr) return {};
  std::string help = SubcommandUsage(subcommand) + "\n" + std::string(rules->help);
  // Tested first because the subcommands with elevation options also take --level and would
  // otherwise get the shorter choice's text.
  if (rules->elevOptions)
    help += texts::kSubValuesHelp;
  else if (rules->levelOption)
    help += texts::kSubLevelHelp;
  help += texts::kSubCommonHelp;
  return help;
}

}  // namespace elevtool
