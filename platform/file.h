#pragma once
// Files on disk, as the engines use them: one open file owned by a File (closed when it
// goes), and the few operations on names (rename, remove, sync a directory) that whole-file
// replacement needs. Every failure leaves its reason in errno, as the system gave it, so
// that the messages that print a reason print the system's own text for it.
//
// The system may move fewer bytes than asked and be interrupted by a signal: ReadAt, Write
// and WriteAt loop until all of it has moved, so no caller needs loops of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// What a name on disk is.
enum class FileKind { Plain, Directory, Other };

/// Which file a name is and its state: equal stamps mean the same file, unchanged.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// What one look at a file tells.
struct FileStatus {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  FileStamp stamp;
  std::uint32_t permissions = 0;  ///< the permission bits (07777)
  std::uint32_t user = 0, group = 0;
};

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Each Open and Create closes the file held before; false, errno set, when it fails.

  /// Opens an existing file (or directory) for reading.
  bool OpenRead(const std::string& path);
  /// Opens an existing file for reading and writing.
  bool OpenReadWrite(const std::string& path);
  /// Creates `path` for writing, or empties it when it exists; a new file gets
  /// `permissions` less the process's umask.
  bool Create(const std::string& path, std::uint32_t permissions);
  /// As Create, opened for reading too.
  bool CreateReadWrite(const std::string& path, std::uint32_t permissions);
  /// Creates `path` for writing only when nothing has that name, not even a link (EEXIST
  /// otherwise), so nothing is ever written through a name someone else put there.
  bool CreateNew(const std::string& path, std::uint32_t permissions);
  /// Closes the file; false (errno set) when the system reports a failure there, such as
  /// a delayed write error. Safe when nothing is open.
  bool Close();
  bool IsOpen() const { return fd_ >= 0; }

  /// The status of the open file; nothing (errno set) when it cannot be looked at.
  std::optional<FileStatus> Status() const;
  /// Its size in bytes; nothing as Status.
  std::optional<std::uint64_t> Size() const;

  /// Reads up to `size` bytes at `offset`, leaving the file position alone. Returns how
  /// many arrived: fewer at the end of the file (errno EIO) or on an error (errno telling why).
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
  /// Reads at the file position what one read gives, up to `size` bytes: 0 at the end of
  /// the file, nothing (errno set) on an error.
  std::optional<std::size_t> ReadSome(void* data, std::size_t size) const;
  /// Appends what is left from the file position to the end of the file to `bytes`; false
  /// (errno set) when a read fails.
  bool ReadToEnd(std::vector<std::uint8_t>& bytes) const;
  /// Writes all `size` bytes at the file position; false on an error (EIO for a write that
  /// made no progress).
  bool Write(const void* data, std::size_t size) const;
  /// Writes all `size` bytes at `offset`, leaving the file position alone; false as Write.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) const;
  /// As WriteAt, for a file that is synced once written: written in pieces, each sent on
  /// its way to the disk as soon as it is in, so the writes and the disk overlap and the
  /// Sync that follows finds little left to do.
  bool WriteAtForSync(std::uint64_t offset, const void* data, std::size_t size) const;

  /// Puts what was written on disk.
  bool Sync() const;
  /// Lets the system drop the file's pages it holds in memory once they are on disk (a
  /// file read whole into memory of its own): a hint, nothing changes in the file.
  void DropCachedPages() const;
  /// Gives the file these permission bits, whatever the umask.
  bool SetPermissions(std::uint32_t permissions) const;
  /// Gives the file to `user` and `group`; only a privileged process may give it away.
  bool SetOwner(std::uint32_t user, std::uint32_t group) const;

 private:
#ifdef _WIN32
  std::intptr_t fd_ = -1;  ///< the HANDLE; -1 (INVALID_HANDLE_VALUE) when none is open
#else
  int fd_ = -1;
#endif
};

/// The status of the file `path` names (links followed); nothing (errno set) when it
/// cannot be looked at.
std::optional<FileStatus> StatusOfPath(const std::string& path);

/// Renames `from` over `to` in one step: `to` names the old file or the new one at every moment.
bool RenameFile(const std::string& from, const std::string& to);

/// Removes the name `path` (a link, not what it names).
bool RemoveFile(const std::string& path);

/// Puts the directory's entries on disk, so that a rename or create in it lasts.
bool SyncDirectory(const std::string& directory);

/// Writes all of `text` to the standard error stream at once, past any buffer of the C
/// library.
bool WriteStandardError(std::string_view text);

/// For a process about to end at once while other threads may still print: sends all
/// later output to the standard output and error streams nowhere, then writes `text`
/// (if any) to the real standard error, so that it is the last thing the process says.
bool WriteLastWords(std::string_view text);

}  // namespace platform
