#include "platform/wine_registry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text_util.h"

namespace platform {

std::string WinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
    return prefix;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine";
}

WineRegistry::WineRegistry(std::string prefix) : prefix_(std::move(prefix)) {}

std::string WineRegistry::Source() const { return prefix_ + "/system.reg"; }

std::optional<std::string> WineRegistry::ReadString(std::string_view key, std::string_view name) {
  std::ifstream file(prefix_ + "/system.reg", std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return FindRegistryString(text.str(), key, name);
}

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The UTF-16 unit of a "\xHHHH" escape (one to four hex digits) at line[i], which is
// past the "x"; moves i past the digits. Nothing when no digit follows.
std::optional<char32_t> HexUnit(std::string_view line, size_t& i) {
  char32_t unit = 0;
  size_t digits = 0;
  for (; digits < 4 && i < line.size(); ++digits, ++i) {
    char h = line[i];
    int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
    if (v < 0) break;
    unit = unit * 16 + static_cast<char32_t>(v);
  }
  if (digits == 0) return std::nullopt;
  return unit;
}

// Wine writes characters outside ASCII as UTF-16 units in "\x" escapes; native paths
// want them as UTF-8. With line[i] on the "x", decodes the unit after it, joined with the
// low half of a surrogate pair when one follows; i ends on the escape's last character.
bool DecodeHexEscape(std::string_view line, size_t& i, std::string& out) {
  size_t at = i + 1;
  std::optional<char32_t> unit = HexUnit(line, at);
  if (!unit) return false;
  char32_t c = *unit;
  if (c >= 0xD800 && c <= 0xDBFF && at + 1 < line.size() && line[at] == '\\' && line[at + 1] == 'x') {
    size_t low = at + 2;
    std::optional<char32_t> second = HexUnit(line, low);
    if (second && *second >= 0xDC00 && *second <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*second - 0xDC00);
      at = low;
    }
  }
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // half a pair stands for nothing
  AppendUtf8(out, c);
  i = at - 1;
  return true;
}

// Undoes the escapes of a quoted registry string starting after its opening quote.
// Returns the text and sets `end` past the closing quote; nothing when unterminated.
std::optional<std::string> Unquote(std::string_view line, size_t start, size_t& end) {
  std::string out;
  for (size_t i = start; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      end = i + 1;
      return out;
    }
    if (c == '\\' && i + 1 < line.size()) {
      char next = line[++i];
      if (next == 'x' && DecodeHexEscape(line, i, out)) continue;
      switch (next) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        default: out.push_back(next); break;  // \\ and \" and anything else
      }
      continue;
    }
    out.push_back(c);
  }
  return std::nullopt;
}

std::string NormaliseKey(std::string_view key) {
  std::string out = AsciiLower(key);
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::optional<std::string> FindExact(std::string_view regText, const std::string& wantedKey,
                                     std::string_view name) {
  bool inKey = false;
  size_t pos = 0;
  while (pos < regText.size()) {
    size_t eol = regText.find('\n', pos);
    if (eol == std::string_view::npos) eol = regText.size();
    std::string_view line = regText.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // [Key\\Path] timestamp: the key's backslashes are escaped as in strings.
      size_t close = line.find(']');
      if (close == std::string_view::npos) {
        inKey = false;
        continue;
      }
      std::string key;
      std::string_view raw = line.substr(1, close - 1);
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        key.push_back(raw[i]);
      }
      inKey = NormaliseKey(key) == wantedKey;
      continue;
    }
    if (!inKey) continue;
    std::string valueName;
    size_t afterName;
    if (line.front() == '@') {
      afterName = 1;
    } else if (line.front() == '"') {
      auto unquoted = Unquote(line, 1, afterName);
      if (!unquoted) continue;
      valueName = *unquoted;
    } else {
      continue;
    }
    if (!EqualsIgnoreCase(valueName, name)) continue;
    if (afterName + 1 >= line.size() || line[afterName] != '=' || line[afterName + 1] != '"')
      return std::nullopt;  // present but not a plain string
    size_t end;
    return Unquote(line, afterName + 2, end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindRegistryString(std::string_view regText, std::string_view key,
                                              std::string_view name) {
  std::string wanted = NormaliseKey(key);
  if (auto value = FindExact(regText, wanted, name)) return value;
  const std::string software = "software\\";
  if (wanted.rfind(software, 0) == 0 && wanted.rfind("software\\wow6432node\\", 0) != 0)
    return FindExact(regText, "software\\wow6432node\\" + wanted.substr(software.size()), name);
  return std::nullopt;
}

}  // namespace platform
