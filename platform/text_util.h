#pragma once
// Small text helpers shared by the platform layer and the programs.

#include <string>
#include <string_view>

namespace platform {

/// ASCII lower case; other bytes unchanged (the registry and the option words compare so).
std::string AsciiLower(std::string_view text);

/// True when both texts are equal without regard to ASCII case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// True when `text` begins with `prefix` without regard to ASCII case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

}  // namespace platform
