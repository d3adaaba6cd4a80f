#include "listupdate/list_files.h"

#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/file.h"
#include "platform/file_replacement.h"
#include "platform/path_text.h"

namespace listupdate {

namespace {

FileResult Errno() { return FileResult{errno != 0 ? errno : EIO}; }

}  // namespace

FileResult DiskListFiles::ResolveLinks(const std::string& path, std::string& target) {
  errno = 0;
  if (platform::ResolveReplacementTarget(path, target)) return {};
  return Errno();
}

FileResult DiskListFiles::ReadWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  platform::File file;
  if (!file.OpenRead(path)) return Errno();
  const std::optional<platform::FileStatus> status = file.Status();
  if (!status) return Errno();
  if (status->kind == platform::FileKind::Directory) return FileResult{EISDIR};
  char buffer[64 * 1024];
  for (;;) {
    const std::optional<std::size_t> n = file.ReadSome(buffer, sizeof buffer);
    if (!n) return Errno();
    if (*n == 0) break;
    if (bytes.size() + *n > maxBytes) {
      bytes.clear();
      return FileResult{EFBIG};
    }
    bytes.append(buffer, *n);
  }
  return {};
}

FileResult DiskListFiles::WriteSynced(const std::string& path, std::string_view bytes,
                                      const std::string& modelPath) {
  if (!platform::RemoveFile(path) && errno != ENOENT) return Errno();
  const std::optional<platform::FileStatus> model = platform::StatusOfPath(modelPath);
  const std::uint32_t mode = model ? model->permissions : 0644;
  platform::File file;
  if (!file.CreateNew(path, 0600)) return Errno();
  if (!file.Write(bytes.data(), bytes.size())) return Errno();
  // Owner and mode of the old list are taken over on the open file, so the umask does not
  // narrow them. Only root may give a file to another user; otherwise the new list stays
  // the runner's, as any rewrite would leave it.
  if (model) (void)file.SetOwner(model->user, model->group);
  if (!file.SetPermissions(mode)) return Errno();
  if (!file.Sync()) return Errno();
  if (!file.Close()) return Errno();
  return {};
}

FileResult DiskListFiles::ReplaceWith(const std::string& from, const std::string& to) {
  if (!platform::RenameFile(from, to)) return Errno();
  // Makes the rename itself durable. The list is already replaced at this point, so a
  // directory that cannot be synced (some file systems refuse) is no failure of the edit.
  (void)platform::SyncDirectory(platform::DirectoryOf(to));
  return {};
}

void DiskListFiles::Remove(const std::string& path) { platform::RemoveFile(path); }

}  // namespace listupdate
