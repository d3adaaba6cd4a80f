// Feeds arbitrary bytes to rosterfix's command-line parser and list edits: the bytes up to
// the first NUL are the command line, the rest is the theater.lst the edit works on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listupdate/command_line.h"
#include "listupdate/theater_list.h"
#include "platform/testing/recording.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A cleaned list: only lines of 3 or more characters, each ending with CR LF, and
// cleaning it again changes nothing.
void CheckCleaned(const std::string& list) {
  Check(list.empty() || (list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") == 0));
  for (std::string_view line : listupdate::SplitListLines(list)) {
    Check(!listupdate::IsShortLine(line));
    Check(line.find('\r') == std::string_view::npos);
  }
  Check(listupdate::CleanedList(list) == list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string_view commandLine = input.substr(0, nul);
  std::string_view list = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  listupdate::UpdaterState state;
  state.command_line = std::string(commandLine);
  platform::RecordingMessages messages;
  bool ok = listupdate::ParseCommandLine(state, messages);
  if (!ok) {
    Check(messages.shown.size() == 1);
    // The edits still must hold for any list and a plain line.
    state.action_sign = list.size() % 2 == 0 ? "+" : "-";
    state.theater_line = "Fuzz Theater";
  } else {
    Check(messages.shown.size() == (state.theater_line == "version" ? 1u : 0u));
    Check(state.edition == "TS" || state.edition == "V4");
    Check(state.action_sign == "+" || state.action_sign == "-");
    Check(state.theater_line.find_first_of("\r\n") == std::string::npos);
    Check(listupdate::TrimBlanks(state.theater_line) == state.theater_line);
  }

  const std::string& line = state.theater_line;
  bool present = false;
  std::string edited;
  if (state.action_sign == "+") {
    auto added = listupdate::ListWithLineAdded(list, line);
    for (std::string_view old : listupdate::SplitListLines(list)) present |= listupdate::LineMatches(old, line);
    Check(added.has_value() != present);
    edited = added.value_or(std::string(list));
    if (added) Check(added->compare(0, list.size(), list) == 0);  // the old bytes stay in front
  } else {
    edited = listupdate::ListWithLineRemoved(list, line);
  }
  std::string cleaned = listupdate::CleanedList(edited);
  CheckCleaned(cleaned);

  bool inCleaned = false;
  for (std::string_view kept : listupdate::SplitListLines(cleaned)) inCleaned |= listupdate::LineMatches(kept, line);
  if (state.action_sign == "-") Check(!inCleaned);
  else Check(inCleaned == !listupdate::IsShortLine(line));
  return 0;
}
