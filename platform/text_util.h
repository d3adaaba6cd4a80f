#pragma once
// Small text helpers shared by the platform layer and the programs.

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

/// ASCII lower case; other bytes unchanged (the registry and the option words compare so).
std::string AsciiLower(std::string_view text);

/// True when both texts are equal without regard to ASCII case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// True when `text` begins with `prefix` without regard to ASCII case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

/// The one way the programs fill their message templates: each "%s" (a text) or "%d" (a
/// number, passed as its digits) of `format` is replaced, left to right, by the next of
/// `values`; a mark with no value left stays as it is, and any other "%" is kept. Only
/// `format` is scanned, never a value, so a path holding "%s" or any other bytes comes
/// out as it is (no printf).
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> values);

/// `text` with every tab replaced by the blanks up to the next multiple of `tabWidth`
/// columns, counted from the start of its line; the other bytes unchanged.
std::string ExpandTabs(std::string_view text, int tabWidth = 8);

}  // namespace platform
