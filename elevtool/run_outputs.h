#pragma once
// The files a run replaces. Each is written under a temporary name beside its target and
// renamed over it once whole (platform::FileReplacements), so a target holds its old bytes
// or its new ones whatever stops the run. RunOutputs keeps, for the whole run, which
// temporaries are on disk and which targets have been replaced: the engine writes through
// it, and a front end that must end the program at once (a second Ctrl-C) removes the
// temporaries and names what was replaced.

#include <mutex>
#include <string>
#include <vector>

#include "platform/file_replacement.h"

namespace elevtool {

/// The outputs of one run; shared by the threads that write them and the front end.
class RunOutputs {
 public:
  /// Removes every temporary now on disk and lets no file be made or renamed from here on:
  /// the caller ends the process next. Returns the targets replaced before.
  std::vector<std::string> Seal();
  /// The targets replaced so far, in the order they were replaced.
  std::vector<std::string> Replaced() const;

 private:
  friend class WholeFileWrite;
  mutable std::mutex mutex_;
  bool sealed_ = false;
  std::vector<std::string> temporaries_;
  std::vector<std::string> replaced_;
};

/// One file written whole or not at all: Start creates an empty temporary beside `target`
/// (removing those that runs killed outright left), the caller fills it through
/// TemporaryPath(), Commit syncs it and renames it over the target with the target's
/// permission bits. A write that goes uncommitted leaves its target untouched and its
/// temporary removed.
class WholeFileWrite {
 public:
  WholeFileWrite(RunOutputs& outputs, std::string target);
  ~WholeFileWrite();
  WholeFileWrite(const WholeFileWrite&) = delete;
  WholeFileWrite& operator=(const WholeFileWrite&) = delete;

  /// False (errno set) when the temporary cannot be made or the run is being ended.
  bool Start();
  const std::string& TemporaryPath() const { return temporary_; }
  const std::string& Target() const { return target_; }
  /// False (errno set) when the sync or the rename fails; the target is then as it was.
  bool Commit();

 private:
  void Forget();

  RunOutputs& outputs_;
  std::string target_;
  std::string temporary_;
  platform::FileReplacements replacement_;
};

}  // namespace elevtool
