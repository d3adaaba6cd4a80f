#include "listupdate/list_editing.h"

#include <cerrno>
#include <optional>

#include "listupdate/theater_list.h"
#include "platform/last_error_report.h"
#include "platform/path_text.h"
#include "platform/text_util.h"

namespace listupdate {

std::string InstallFilePath(const std::string& installPath, std::string_view name) {
  return platform::JoinPath(installPath, name);
}

namespace {

struct ListPaths {
  std::string list;
  std::string temp;
};

bool Fail(platform::Messages& messages, std::string_view pattern, std::string_view path,
          std::string_view reason) {
  messages.Show(kErrorTitle, platform::FormatText(pattern, {path, reason}), platform::MessageIcon::Error);
  return false;
}

// The list an edit replaces is the file theater.lst names, its links followed, and the
// temporary goes beside that file, so the rename over it stays in one directory and the
// links stay as they are. Nothing when a link leads nowhere, after a critical box.
std::optional<ListPaths> PathsOf(const UpdaterState& state, ListFiles& files, platform::Messages& messages) {
  const std::string named = InstallFilePath(state.install_path, kListName);
  std::string target;
  if (FileResult resolved = files.ResolveLinks(named, target); !resolved) {
    messages.Show(kErrorTitle,
                  platform::FormatText(kListLinkBroken, {named, target, platform::SystemErrorText(resolved.error)}),
                  platform::MessageIcon::Error);
    return std::nullopt;
  }
  return ListPaths{target, InstallFilePath(platform::DirectoryOf(target), kTempName)};
}

std::optional<std::string> ReadList(const ListPaths& paths, ListFiles& files, platform::Messages& messages) {
  std::string bytes;
  FileResult read = files.ReadWhole(paths.list, kMaxListBytes, bytes);
  if (read) return bytes;
  if (read.error == EFBIG)
    Fail(messages, kListTooLarge, paths.list, std::to_string(kMaxListBytes));
  else
    Fail(messages, kListReadFailed, paths.list, platform::SystemErrorText(read.error));
  return std::nullopt;
}

// theater.tmp is written and synced in full before it takes the list's name in one rename;
// on any failure it is removed again and theater.lst is untouched.
bool ReplaceList(const ListPaths& paths, std::string_view bytes, ListFiles& files,
                 platform::Messages& messages) {
  if (FileResult written = files.WriteSynced(paths.temp, bytes, paths.list); !written) {
    files.Remove(paths.temp);
    return Fail(messages, kTempWriteFailed, paths.temp, platform::SystemErrorText(written.error));
  }
  if (FileResult replaced = files.ReplaceWith(paths.temp, paths.list); !replaced) {
    files.Remove(paths.temp);
    return Fail(messages, kListReplaceFailed, paths.list, platform::SystemErrorText(replaced.error));
  }
  return true;
}

}  // namespace

bool ProcessTheaterList(const UpdaterState& state, ListFiles& files, platform::Messages& messages) {
  if (state.action_sign != "+" && state.action_sign != "-") return true;
  std::optional<ListPaths> resolved = PathsOf(state, files, messages);
  if (!resolved) return false;
  const ListPaths& paths = *resolved;
  std::optional<std::string> old = ReadList(paths, files, messages);
  if (!old) return false;
  if (state.action_sign == "+") {
    std::optional<std::string> added = ListWithLineAdded(*old, state.theater_line);
    return !added || ReplaceList(paths, *added, files, messages);
  }
  return ReplaceList(paths, ListWithLineRemoved(*old, state.theater_line), files, messages);
}

bool CleanTheaterList(const UpdaterState& state, ListFiles& files, platform::Messages& messages) {
  std::optional<ListPaths> resolved = PathsOf(state, files, messages);
  if (!resolved) return false;
  const ListPaths& paths = *resolved;
  std::optional<std::string> old = ReadList(paths, files, messages);
  if (!old) return false;
  return ReplaceList(paths, CleanedList(*old), files, messages);
}

}  // namespace listupdate
