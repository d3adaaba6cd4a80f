/*
 * Recognizes help and version requests by comparing whole words with fixed spellings.
 * FindOwnRequests puts each word through both tests, which share OneOf and its choice between
 * exact and case-blind comparison.
 */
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

OwnRequests FindOwnRequests(std::span<const std::string_view> words, LetterCase letterCase) {
  OwnRequests own;
  // The loop does not stop at a match, so "-version" followed by "--help" sets both flags; an
  // empty list leaves both false.
  for (std::string_view word : words) {
    if (IsHelpWord(word, letterCase)) own.help = true;
    if (IsVersionWord(word, letterCase)) own.version = true;
  }
  return own;
}

}  // namespace platform
