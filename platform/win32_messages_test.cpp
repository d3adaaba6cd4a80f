/*
 * Drives real message boxes from outside: a worker thread shows a box through Win32Messages while
 * the test thread finds its window by caption, reads it and clicks a button. Show returns only
 * after the box closes, so the order is show, find, inspect, click, then take the answer from the
 * future. The fixture's tests run only where windows can be shown; the last test runs only where
 * they cannot, and calls Show directly.
 */
#include "platform/win32_messages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/win32_window_driver.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageText;
using namespace std::chrono_literals;

// Long enough for Wine to make its first window on a loaded machine.
constexpr auto kBoxWait = 30s;

class Win32MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no case waits for a box that cannot
    // appear.
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
  }

  // A box shown on a thread of its own, as a front end's worker would show it; a case that
  // fails before it clicks cancels the box rather than wait for it forever.
  struct ShownBox {
    std::future<MessageAnswer> answer;
    ~ShownBox() {
      // After Answer has taken the result the future is no longer valid and the loop ends at once.
      // Otherwise each round waits 100 ms and cancels again, since the box may not have existed at
      // the previous try. This has to happen before the member is destroyed: the destructor of a
      // future from std::async blocks until its task ends.
      while (answer.valid() && answer.wait_for(100ms) != std::future_status::ready)
        testing_support::CancelDialogs(::GetCurrentProcessId());
    }
  };

  ShownBox ShowOnThread(std::string caption, std::string text, MessageIcon icon, MessageButtons buttons,
                        MessageText style = MessageText::Flowing) {
    // The launch policy matters: a deferred task would show the box only when its answer is asked
    // for, after the click. The strings are captured by copy because the parameters die when this
    // returns, while messages_ is reached through this, so the fixture must outlive the task.
    // ShownBox has a destructor and hence no implicit move; the caller gets it built in place.
    return {std::async(std::launch::async,
                       [=, this] { return messages_.Show(caption, text, icon, buttons, style); })};
  }

  // The answer of a box once it closed.
  static std::optional<MessageAnswer> Answer(ShownBox& shown) {
    // An empty optional equals no expected answer, so a box still open after the wait fails the
    // caller's comparison instead of hanging in get().
    if (shown.answer.wait_for(kBoxWait) != std::future_status::ready) return std::nullopt;
    // Works once per box: get() leaves the future invalid, which also tells ~ShownBox that nothing
    // is left to cancel.
    return shown.answer.get();
  }

  static HWND Box(const std::string& caption) {
    return testing_support::WaitForWindow(caption, kBoxWait, ::GetCurrentProcessId());
  }

  // Keeps the order in which Buttons lists them, and the comparison with buttonIds depends on it:
  // {IDYES, IDNO} does not equal {IDNO, IDYES}.
  static std::vector<int> ButtonIds(HWND box) {
    std::vector<int> ids;
    for (const auto& button : testing_support::Buttons(box)) ids.push_back(button.id);
    return ids;
  }

  // Built without an owner, so its boxes stand on their own. The worker thread uses this same
  // object.
  platform::Win32Messages messages_;
};

// One request and its expected outcome. The "question no" row asks for YesNo, expects the ids
// IDYES and IDNO on the box, clicks IDNO and wants MessageAnswer::No.
struct BoxCase {
  const char* name;
  MessageIcon icon;
  MessageButtons buttons;
  std::vector<int> buttonIds;
  int clicked;
  MessageAnswer answer;
};

TEST_F(Win32MessagesTest, EachIconAndButtonIsShownAndTheClickedButtonAnswers) {
  const BoxCase cases[] = {
      {"error ok", MessageIcon::Error, MessageButtons::Ok, {IDOK}, IDOK, MessageAnswer::Ok},
      {"warning ok", MessageIcon::Warning, MessageButtons::Ok, {IDOK}, IDOK, MessageAnswer::Ok},
      {"information ok", MessageIcon::Information, MessageButtons::Ok, {IDOK}, IDOK, MessageAnswer::Ok},
      {"question yes", MessageIcon::Question, MessageButtons::YesNo, {IDYES, IDNO}, IDYES, MessageAnswer::Yes},
      {"question no", MessageIcon::Question, MessageButtons::YesNo, {IDYES, IDNO}, IDNO, MessageAnswer::No},
      {"none ok", MessageIcon::None, MessageButtons::Ok, {IDOK}, IDOK, MessageAnswer::Ok},
      {"warning cancel", MessageIcon::Warning, MessageButtons::OkCancel, {IDOK, IDCANCEL}, IDCANCEL,
       MessageAnswer::Cancel},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name makes each caption different, as in "lodforge box: error ok", so the search by
    // caption cannot settle on another row's box.
    const std::string caption = std::string("lodforge box: ") + c.name;
    const std::string text = std::string("Level 2 of ") + c.name + " is short by 3 blocks.";
    ShownBox shown = ShowOnThread(caption, text, c.icon, c.buttons);
    HWND box = Box(caption);
    ASSERT_NE(box, nullptr) << "no box titled " << caption;
    EXPECT_EQ(testing_support::WindowText(box), caption);
    EXPECT_EQ(testing_support::MessageBoxText(box), text);
    // For the "none ok" row the wanted value is an optional that holds MessageIcon::None, which is
    // not equal to an empty optional.
    EXPECT_EQ(testing_support::MessageBoxIcon(box), std::optional<MessageIcon>(c.icon))
        << "wanted " << platform::IconName(c.icon);
    EXPECT_EQ(ButtonIds(box), c.buttonIds);
    // A failed assertion leaves the test here, and shown's destructor then cancels the open box.
    // The checks above use EXPECT, so a mismatch there still lets the click close it.
    ASSERT_TRUE(testing_support::ClickButton(box, c.clicked));
    EXPECT_EQ(Answer(shown), c.answer);
  }
}

TEST_F(Win32MessagesTest, AButtonIsClickedByItsOwnText) {
  const std::string caption = "meshmend: replace the saved levels?";
  ShownBox shown = ShowOnThread(caption, "Replace them?", MessageIcon::Question, MessageButtons::YesNo);
  HWND box = Box(caption);
  ASSERT_NE(box, nullptr);
  // The buttons' words are the system's language; the No button is read, then clicked by
  // what it says, its mnemonic mark left out.
  std::string noText;
  for (const auto& button : testing_support::Buttons(box))
    if (button.id == IDNO) noText = testing_support::WithoutMnemonics(button.text);
  // Stays empty when no button has the id IDNO; stopping here keeps an empty text from being used
  // for the click.
  ASSERT_FALSE(noText.empty());
  // The miss is tried while the box is open, and must leave it open for the real click that
  // follows.
  EXPECT_FALSE(testing_support::ClickButton(box, "no such button"));
  ASSERT_TRUE(testing_support::ClickButton(box, noText));
  EXPECT_EQ(Answer(shown), MessageAnswer::No);
}

// Compares what the window holds with the UTF-8 that was passed in. The mountain sign in the
// second caption takes four UTF-8 bytes and two UTF-16 units, so a conversion that handles only
// single units fails on it.
TEST_F(Win32MessagesTest, TextBeyondAsciiAndItsLinesComeThroughExactly) {
  const struct {
    const char* name;
    std::string caption;
    std::string text;
    MessageText style;
  } cases[] = {
      {"accents and Greek", "Höhe – Ελλάδα", "Die Datei »Gelände.o2« fehlt.\nΤο αρχείο λείπει.",
       MessageText::Flowing},
      {"CJK and beyond the BMP", "地形 🗻", "レベル 2 が短い: 𝄞 𠀋", MessageText::Flowing},
      {"preformatted usage", "meshmend – Usage",
       "usage: meshmend Elev <theater> <map>\n\t-l, --levels\tthe levels\n\t-h\tthis text", MessageText::Preformatted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownBox shown = ShowOnThread(c.caption, c.text, MessageIcon::Information, MessageButtons::Ok, c.style);
    HWND box = Box(c.caption);
    ASSERT_NE(box, nullptr) << "no box titled " << c.caption;
    EXPECT_EQ(testing_support::WindowText(box), c.caption);
    EXPECT_EQ(testing_support::MessageBoxText(box), c.text);
    ASSERT_TRUE(testing_support::ClickButton(box, IDOK));
    EXPECT_EQ(Answer(shown), MessageAnswer::Ok);
  }
}

// Without a display the box never shows: the answer must not be a yes nobody gave.
TEST(Win32MessagesWithoutWindows, ABoxThatCannotShowAnswersAsItsCloseBox) {
  if (testing_support::WindowsCanBeShown()) GTEST_SKIP() << "windows can be shown here: the boxes would wait for a click";
  platform::Win32Messages messages;
  // No worker thread is needed: without a box there is nothing to click, and the failed
  // MessageBoxW call goes straight to the answer for the buttons.
  EXPECT_EQ(messages.Show("c", "t", MessageIcon::Question, MessageButtons::YesNo, MessageText::Flowing),
            MessageAnswer::No);
  EXPECT_EQ(messages.Show("c", "t", MessageIcon::Warning, MessageButtons::OkCancel, MessageText::Flowing),
            MessageAnswer::Cancel);
  EXPECT_EQ(messages.Show("c", "t", MessageIcon::Error, MessageButtons::Ok, MessageText::Flowing), MessageAnswer::Ok);
}

}  // namespace
