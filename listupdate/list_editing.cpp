#include "listupdate/list_editing.h"

#include <cerrno>
#include <optional>

#include "listupdate/theater_list.h"
#include "platform/last_error_report.h"

namespace listupdate {

std::string InstallFilePath(const std::string& installPath, std::string_view name) {
  std::string path = installPath;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

namespace {

struct ListPaths {
  std::string list;
  std::string temp;
};

ListPaths PathsOf(const UpdaterState& state) {
  return {InstallFilePath(state.install_path, kListName), InstallFilePath(state.install_path, kTempName)};
}

// Fills one of the list failure texts: %1 the path, %2 the reason.
std::string Compose(std::string_view pattern, std::string_view path, std::string_view reason) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      text.append(pattern[i + 1] == '1' ? path : reason);
      ++i;
    } else {
      text.push_back(pattern[i]);
    }
  }
  return text;
}

bool Fail(platform::Messages& messages, std::string_view pattern, std::string_view path,
          std::string_view reason) {
  messages.Show(kErrorTitle, Compose(pattern, path, reason), platform::MessageIcon::Error);
  return false;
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

bool process_theater_list(const UpdaterState& state, ListFiles& files, platform::Messages& messages) {
  if (state.action_sign != "+" && state.action_sign != "-") return true;
  ListPaths paths = PathsOf(state);
  std::optional<std::string> old = ReadList(paths, files, messages);
  if (!old) return false;
  if (state.action_sign == "+") {
    std::optional<std::string> added = ListWithLineAdded(*old, state.theater_line);
    return !added || ReplaceList(paths, *added, files, messages);
  }
  return ReplaceList(paths, ListWithLineRemoved(*old, state.theater_line), files, messages);
}

bool clean_theater_list(const UpdaterState& state, ListFiles& files, platform::Messages& messages) {
  ListPaths paths = PathsOf(state);
  std::optional<std::string> old = ReadList(paths, files, messages);
  if (!old) return false;
  return ReplaceList(paths, CleanedList(*old), files, messages);
}

}  // namespace listupdate
