#pragma once
// Whole-or-nothing replacement of files: each new file is written under a temporary name
// in its target's directory and renamed over the target only once it is whole and on disk,
// so the target names the old file or the new one at every moment, whatever stops the run.

#include <string>
#include <thread>
#include <vector>

namespace platform {

/// Whether a file may be renamed over while this process still holds it open. POSIX
/// systems allow it (the old file lives on until its last close); Windows refuses the
/// rename, so a writer closes the old file first there.
#ifdef _WIN32
inline constexpr bool kCanReplaceOpenFiles = false;
#else
inline constexpr bool kCanReplaceOpenFiles = true;
#endif

/// Where a replacement of `path` must go: `path` itself, or the file its symbolic link
/// (or chain of links) names, so that the link stays a link and its file gets the edit.
/// A relative link is taken from the link's directory. False, errno set (ENOENT for a
/// dangling link, ELOOP for a cycle), when the chain cannot be followed to its end.
bool ResolveReplacementTarget(const std::string& path, std::string& target);

/// The temporary name a replacement of `target` is written under: "<dir>/.tmp-<pid>-<name>".
/// The name keeps its ending, so a level file's offset file is still found by its name.
std::string TemporaryNameFor(const std::string& target);

/// Removes the temporaries beside `target` that runs no longer alive left behind (a run
/// killed outright cannot tidy up after itself). Failures are ignored.
void RemoveStaleTemporaries(const std::string& target);

/// Files replaced together: Add names each target and gives the path to write instead;
/// Commit syncs them all and renames them into place in the order added. Whatever has not
/// been committed when the set goes (a cancel, a failure) is removed, targets untouched.
class FileReplacements {
 public:
  FileReplacements() = default;
  ~FileReplacements() { Abandon(); }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  /// Registers `target` (links resolved) and returns its temporary path; stale temporaries
  /// of the target are removed first. An empty string, errno set, when a link cannot be
  /// followed, or EISDIR / EINVAL when the target is there but is no plain file.
  std::string Add(const std::string& target);
  /// Syncs every temporary to disk, gives each its target's permission bits (when the
  /// target exists) and renames it over its target, in the order added, then syncs the
  /// directories. False at the first failure, errno set and FailedPath() naming the target;
  /// the targets renamed before it stay replaced, the rest are left as they were.
  bool Commit();
  /// Removes every temporary not yet renamed.
  void Abandon();
  /// Puts every temporary not yet renamed on disk now, so that a Commit that follows
  /// waits for no disk. False at the first that fails, errno set; Commit syncs again.
  bool Sync();
  /// Starts putting `temporary` (one Add gave, written whole) on disk on a thread of its
  /// own, so that the sync of Commit finds it there and a build does not wait for the disk
  /// at its end. Changes nothing else: Commit still syncs every file.
  void StartSync(const std::string& temporary);

  const std::string& FailedPath() const { return failedPath_; }

 private:
  struct Entry {
    std::string target, temporary;
    bool done = false;
  };
  void JoinSyncs();

  std::vector<Entry> entries_;
  std::vector<std::thread> syncs_;
  std::string failedPath_;
};

}  // namespace platform
