#pragma once
// The usual spellings of a request for a program's usage text and for its version, the
// same for every program; each program says whether its words ignore letter case.

#include <span>
#include <string_view>

namespace platform {

enum class LetterCase { Exact, Ignored };

/// "--help", "-help", "/help", "-h", "/h", "-?" or "/?".
bool IsHelpWord(std::string_view word, LetterCase letterCase);

/// "--version", "-version" or "/version".
bool IsVersionWord(std::string_view word, LetterCase letterCase);

/// What a command line asks of the program itself.
struct OwnRequests {
  bool help = false;     ///< one of the words is a help spelling
  bool version = false;  ///< one of the words is a version spelling
};

/// The help and version test every program makes: which of the two `words` ask for. Each
/// program says which words of its line count (all its arguments, the words in front of
/// its grammar, or the whole line as one word).
OwnRequests FindOwnRequests(std::span<const std::string_view> words, LetterCase letterCase);

}  // namespace platform
