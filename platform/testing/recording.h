#pragma once
// Recording back ends for tests (library platform_testing, which no program links): every
// message and progress call is kept in order so that tests can assert exact texts;
// answers, registry values and folders are scripted.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_chooser.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/registry.h"

namespace platform {

/// One shown message box.
struct RecordedMessage {
  std::string caption;
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
  MessageText style = MessageText::Flowing;
};

/// Keeps every box; answers from a script, else with the first button.
class RecordingMessages final : public Messages {
 public:
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon, MessageButtons buttons,
                     MessageText style) override;
  std::vector<RecordedMessage> shown;
  std::deque<MessageAnswer> answers;
};

/// Keeps every progress call as a line of text:
/// "begin <title> <range>", "pos <n>", "step", "text <field> <text>", "complete".
class RecordingProgress final : public Progress {
 public:
  void Begin(std::string_view title, int range) override;
  void SetPosition(int position) override;
  void Step() override;
  void SetText(ProgressField field, std::string_view text) override;
  void Complete() override;
  bool CancelRequested() override;

  std::vector<std::string> events;
  int steps = 0;
  bool cancel = false;
  /// Called on every Step (after counting it); lets a test press Cancel mid-pass.
  std::function<void(RecordingProgress&)> onStep;
};

/// Registry values from a map; keys and names compared without regard to case.
class MapRegistry final : public Registry {
 public:
  void Set(std::string key, std::string name, std::string value);
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) override;

 private:
  std::map<std::string, std::string> values_;  // lower-case "key\nname" -> value
};

/// Answers folder requests from a script; records each request.
class ScriptedChooser final : public FolderChooser {
 public:
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;
  std::deque<std::optional<std::string>> answers;
  std::vector<std::pair<std::string, std::string>> requests;  // title, start
};

/// Name of a progress field as the recording and console back ends print it.
std::string_view FieldName(ProgressField field);

}  // namespace platform
