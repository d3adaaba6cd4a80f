#include "platform/testing/recording.h"

#include "platform/text_util.h"

namespace platform {

MessageAnswer RecordingMessages::Show(std::string_view caption, std::string_view text,
                                      MessageIcon icon, MessageButtons buttons, MessageText style) {
  shown.push_back({std::string(caption), std::string(text), icon, buttons, style});
  if (!answers.empty()) {
    MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // With the script used up, every button set but YesNo gets Ok, so a test that wants No has to
  // queue it.
  return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::string_view FieldName(ProgressField field) {
  switch (field) {
    case ProgressField::Counter: return "counter";
    case ProgressField::SecondCounter: return "second";
    case ProgressField::Description: return "description";
  }
  return "counter";
}

void RecordingProgress::Begin(std::string_view title, int range) {
  events.push_back("begin " + std::string(title) + " " + std::to_string(range));
}

void RecordingProgress::SetPosition(int position) {
  events.push_back("pos " + std::to_string(position));
}

void RecordingProgress::Step() {
  events.push_back("step");
  ++steps;
  // The hook may set cancel, which the next CancelRequested then returns.
  if (onStep) onStep(*this);
}

void RecordingProgress::SetText(ProgressField field, std::string_view text) {
  events.push_back("text " + std::string(FieldName(field)) + " " + std::string(text));
}

void RecordingProgress::Complete() { events.push_back("complete"); }

bool RecordingProgress::CancelRequested() { return cancel; }

void MapRegistry::Set(std::string key, std::string name, std::string value) {
  // The newline keeps the pair apart: without it "ab" with "c" and "a" with "bc" would share one
  // entry. Setting a pair again replaces its value.
  values_[AsciiLower(key) + "\n" + AsciiLower(name)] = std::move(value);
}

std::optional<std::string> MapRegistry::ReadString(std::string_view key, std::string_view name) {
  auto it = values_.find(AsciiLower(key) + "\n" + AsciiLower(name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ScriptedChooser::Choose(std::string_view title, std::string_view start) {
  requests.emplace_back(std::string(title), std::string(start));
  // A queued nullopt gives the same result, so a test can script a refusal between two folders.
  if (answers.empty()) return std::nullopt;
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace platform
