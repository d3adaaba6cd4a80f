#pragma once
// Windows only: the UTF-8 of the programs and the UTF-16 of the Win32 calls, converted
// where the two meet.

#include <string>
#include <string_view>

namespace platform {

/// `text` (UTF-8) as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

/// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
