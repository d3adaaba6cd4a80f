#pragma once
// The files one build replaces. Each is written under a temporary name beside its target,
// and all of them are renamed into place together once the whole build has succeeded, so
// that a cancel, a failed write or a stopped run leaves the theater as it was.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/messages.h"

namespace builder {

class BuildOutputs {
 public:
  /// Registers `target` and returns the path to write instead; an empty string, errno set,
  /// when it cannot be replaced (a directory or a device in its place, a link that leads
  /// nowhere). Targets are renamed into place in the order they were registered.
  std::string Add(const std::string& target);
  /// Renames every temporary into place. False at the first that fails, errno set and
  /// FailedPath() naming its target as registered.
  bool Commit();
  const std::string& FailedPath() const { return failedPath_; }
  /// Starts putting the whole temporary `temporary` on disk while the build goes on
  /// (FileReplacements::StartSync).
  void StartSync(const std::string& temporary) { files_.StartSync(temporary); }
  /// `text` with the path of every temporary of the set replaced by its target's, so
  /// that no message ever names a file the user will not find.
  std::string ShownText(std::string text) const;

 private:
  struct Name {
    std::string target, resolved, temporary;
  };
  platform::FileReplacements files_;
  std::vector<Name> names_;
  std::string failedPath_;
};

/// Boxes shown through `shown`, with every temporary of `outputs` named by its target.
class TargetNamedMessages final : public platform::Messages {
 public:
  TargetNamedMessages(platform::Messages& shown, const BuildOutputs& outputs) : shown_(shown), outputs_(outputs) {}
  platform::MessageAnswer Show(std::string_view caption, std::string_view text, platform::MessageIcon icon,
                               platform::MessageButtons buttons, platform::MessageText style) override {
    return shown_.Show(caption, outputs_.ShownText(std::string(text)), icon, buttons, style);
  }

 private:
  platform::Messages& shown_;
  const BuildOutputs& outputs_;
};

}  // namespace builder
