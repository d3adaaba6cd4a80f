/*
 * Checks the path matching with a table of sentences, then the adding of notes through a recording
 * back end that keeps what reaches it. The boxes are shown in a set order, since a note used up by
 * one must be missing from the next.
 */
#include "platform/noted_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/recording.h"

namespace platform {
namespace {

TEST(NamesPath, TakesThePathOrOneBelowItAsAWholeName) {
  // The rows expected to fail cover a longer name, a dotted suffix, a path that starts midway in
  // another, a different letter case and a text without the path.
  const struct {
    const char* text;
    const char* path;
    bool named;
  } cases[] = {
      {"Cannot open /p/Korea/terrain/theater.map.", "/p/Korea", true},
      {"Cannot open /p/Korea.", "/p/Korea", true},
      {"No level 2 file /p/Korea", "/p/Korea", true},
      {"/p/Korea: both Korea and KOREA exist", "/p/Korea", true},
      {"Can't write file\nNo space left on device\n/p/Korea/terrain/theater.l0", "/p/Korea", true},
      {"The theater list \"/p/Korea\" is gone", "/p/Korea", true},
      {"Cannot open /p/Korea2/terrain/theater.map.", "/p/Korea", false},
      {"Cannot open /p/Korea.bak", "/p/Korea", false},
      {"Cannot open /x/p/Korea/terrain/theater.map.", "/p/Korea", false},
      {"Cannot open /p/korea/terrain/theater.map.", "/p/Korea", false},
      {"No map file specified", "/p/Korea", false},
      {"Cannot open /terrain/theater.l2", "", true},
#ifdef _WIN32
      {"Cannot open C:\\Sim\\Korea\\terrain\\theater.map.", "C:\\Sim\\Korea", true},
      {"Cannot open C:\\Sim\\Korea2\\terrain\\theater.map.", "C:\\Sim\\Korea", false},
#endif
  };
  for (const auto& c : cases) {
    // Adds the row to a failure message, since the check below has the same position for each.
    SCOPED_TRACE(std::string(c.text) + " | " + c.path);
    EXPECT_EQ(NamesPath(c.text, c.path), c.named);
  }
}

TEST(NotedMessages, AddsEachNoteOnceToTheFirstBoxAboutItsPath) {
  RecordingMessages inner;
  // The second path lies below the first, so a text that names the second names both.
  NotedMessages boxes(inner, {{"/p/Sim", "/p/sim: both Sim and SIM exist; using Sim"},
                              {"/p/Sim/korea", "Read /r/system.reg: no value baseDir under key K."}});
  // Names neither path, so both notes wait for a later box.
  boxes.Show("Warning", "/maps/x.ded covers a part of the theater.", MessageIcon::Warning);
  // "/p/Sim" is followed by a separator here and "/p/Sim/korea" by another, so this box takes both
  // notes.
  boxes.Show("Read Error", "Cannot open /p/Sim/korea/terrain/theater.map.", MessageIcon::Error);
  // Names the same paths again, but no notes are left to add.
  boxes.Show("Error", "Cannot open /p/Sim/korea/terrain/theater.l2", MessageIcon::Error, MessageButtons::OkCancel);
  ASSERT_EQ(inner.shown.size(), 3u);
  EXPECT_EQ(inner.shown[0].text, "/maps/x.ded covers a part of the theater.");
  EXPECT_EQ(inner.shown[1].caption, "Read Error");
  // The notes follow the box's text in list order, each after a line break, with none at the end.
  EXPECT_EQ(inner.shown[1].text,
            "Cannot open /p/Sim/korea/terrain/theater.map.\n"
            "/p/sim: both Sim and SIM exist; using Sim\n"
            "Read /r/system.reg: no value baseDir under key K.");
  EXPECT_EQ(inner.shown[1].icon, MessageIcon::Error);
  EXPECT_EQ(inner.shown[2].text, "Cannot open /p/Sim/korea/terrain/theater.l2");
  EXPECT_EQ(inner.shown[2].buttons, MessageButtons::OkCancel);
}

TEST(NotedMessages, WithoutNotesPassesBoxesOnUnchanged) {
  RecordingMessages inner;
  // Cancel is not the first button, so getting it back shows that Show returns the inner answer
  // and not a default.
  inner.answers.push_back(MessageAnswer::Cancel);
  NotedMessages boxes(inner, {});
  EXPECT_EQ(boxes.Show("c", "Cannot open /p.", MessageIcon::None, MessageButtons::OkCancel), MessageAnswer::Cancel);
  ASSERT_EQ(inner.shown.size(), 1u);
  EXPECT_EQ(inner.shown[0].text, "Cannot open /p.");
}

}  // namespace
}  // namespace platform
