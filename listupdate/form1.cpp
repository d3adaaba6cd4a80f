/*
 * Runs one update on a fresh state: parse, find the installation, edit the list, clean it; the
 * first step to return false skips the rest and yields kExitFailed.
 */
#include "listupdate/form1.h"

#include "listupdate/command_line.h"
#include "listupdate/list_editing.h"

namespace listupdate {

int Form1::Load(std::string command_line) {
  state_ = UpdaterState{};
  state_.command_line = std::move(command_line);
  bool ok = parse_commandline(state_, messages_) && get_installpath(state_, registry_, messages_, toNative_) &&
            process_theater_list(state_, files_, messages_) && clean_theater_list(state_, files_, messages_);
  return ok ? kExitOk : kExitFailed;
}

}  // namespace listupdate
