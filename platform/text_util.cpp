/*
 * Text helpers that work on bytes and ignore the locale. Case folding changes only A to Z, so
 * UTF-8 bytes above ASCII compare exactly. Equality is the prefix test applied to texts of the
 * same length.
 */
#include "platform/text_util.h"

namespace platform {

static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  // Keeps the loop inside text; an empty prefix matches everything.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(format.size());
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A % at the very end stays literal. Marks without a value left are copied as they are and
    // surplus values are ignored: "%s of %s" with only "3" gives "3 of %s". Inserted values are
    // not searched for marks.
    const bool mark = format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd');
    if (mark && next != values.end()) {
      out.append(*next++);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

std::string ExpandTabs(std::string_view text, int tabWidth) {
  std::string out;
  out.reserve(text.size());
  int column = 0;
  for (char c : text) {
    if (c == '\t') {
      // Fills up to the next tab stop: at column 5 with width 4 that is 4 - 1 = 3 blanks, and on a
      // stop a full width. tabWidth must be above zero.
      const int blanks = tabWidth - column % tabWidth;
      out.append(static_cast<std::size_t>(blanks), ' ');
      column += blanks;
      continue;
    }
    out.push_back(c);
    if (c == '\n') {
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;  // a UTF-8 continuation byte is part of the character before it
    }
  }
  return out;
}

}  // namespace platform
