#pragma once
// The usual spellings of a request for a program's usage text and for its version, the
// same for every program; each program says whether its words ignore letter case.

#include <string_view>

namespace platform {

enum class LetterCase { Exact, Ignored };

/// "--help", "-help", "/help", "-h", "/h", "-?" or "/?".
bool IsHelpWord(std::string_view word, LetterCase letterCase);

/// "--version", "-version" or "/version".
bool IsVersionWord(std::string_view word, LetterCase letterCase);

}  // namespace platform
