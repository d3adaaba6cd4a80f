#include "platform/own_words.h"

#include <algorithm>
#include <initializer_list>

#include "platform/text_util.h"

namespace platform {

namespace {

bool OneOf(std::string_view word, std::initializer_list<std::string_view> spellings, LetterCase letterCase) {
  return std::any_of(spellings.begin(), spellings.end(), [&](std::string_view spelling) {
    return letterCase == LetterCase::Ignored ? EqualsIgnoreCase(word, spelling) : word == spelling;
  });
}

}  // namespace

bool IsHelpWord(std::string_view word, LetterCase letterCase) {
  return OneOf(word, {"--help", "-help", "/help", "-h", "/h", "-?", "/?"}, letterCase);
}

bool IsVersionWord(std::string_view word, LetterCase letterCase) {
  return OneOf(word, {"--version", "-version", "/version"}, letterCase);
}

}  // namespace platform
