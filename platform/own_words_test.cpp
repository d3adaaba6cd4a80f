/*
 * Checks through a table that one matching word is enough, that both requests can be found
 * together, and that letter case matters only under LetterCase::Exact.
 */
#include "platform/own_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(FindOwnRequests, AnyWordMayAskAndTheLetterCaseRuleDecides) {
  const struct {
    std::vector<std::string_view> words;
    LetterCase letterCase;
    bool help, version;
  } cases[] = {
      {{}, LetterCase::Exact, false, false},
      {{"dir", "/?"}, LetterCase::Exact, true, false},
      {{"-version", "--help"}, LetterCase::Exact, true, true},
      {{"-H", "--Version"}, LetterCase::Exact, false, false},
      {{"-H", "--Version"}, LetterCase::Ignored, true, true},
      // A spelling is a whole word: with more around it, it is another word.
      {{"TS + --help", "--help ", "help", "-v"}, LetterCase::Ignored, false, false},
  };
  for (const auto& c : cases) {
    OwnRequests own = FindOwnRequests(c.words, c.letterCase);
    // The first word identifies the row in a failure message; the row without words has none to
    // index, so it prints an empty text.
    EXPECT_EQ(own.help, c.help) << (c.words.empty() ? "" : c.words[0]);
    EXPECT_EQ(own.version, c.version) << (c.words.empty() ? "" : c.words[0]);
  }
}

}  // namespace
}  // namespace platform
