#include "listupdate/list_update_run.h"

#include "listupdate/command_line.h"
#include "listupdate/list_editing.h"

namespace listupdate {

int ListUpdateRun::Run(std::string commandLine) {
  state_ = UpdaterState{};
  state_.command_line = std::move(commandLine);
  bool ok = ParseCommandLine(state_, messages_) && GetInstallPath(state_, registry_, messages_, toNative_) &&
            ProcessTheaterList(state_, files_, messages_) && CleanTheaterList(state_, files_, messages_);
  return ok ? kExitOk : kExitFailed;
}

}  // namespace listupdate
