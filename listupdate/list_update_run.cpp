/*
 * Drives one run from the command line to the exit code, each step feeding the next through the
 * shared state.
 */
#include "listupdate/list_update_run.h"

#include "listupdate/command_line.h"
#include "listupdate/list_editing.h"
#include "platform/noted_messages.h"

namespace listupdate {

int ListUpdateRun::Run(std::string commandLine) {
  state_ = UpdaterState{};
  state_.command_line = std::move(commandLine);
  std::vector<platform::PathNote> notes;
  if (!ParseCommandLine(state_, messages_) || !GetInstallPath(state_, registry_, messages_, toNative_, &notes))
    return kExitFailed;
  if (sayLine_)
    for (const platform::PathNote& note : notes) sayLine_(note.text);
  // Comes after the printing loop, because the notes are moved out of the vector here.
  platform::NotedMessages boxes(messages_, std::move(notes));
  bool ok = ProcessTheaterList(state_, files_, boxes) && CleanTheaterList(state_, files_, boxes);
  return ok ? kExitOk : kExitFailed;
}

}  // namespace listupdate
