/*
 * Remembers for each output the name it was registered under, the path that resolves to and its
 * temporary, so that a failed commit or a message can be put in terms of the registered name.
 */
#include "builder/build_outputs.h"

#include <cerrno>

namespace builder {

std::string BuildOutputs::Add(const std::string& target) {
  std::string resolved;
  if (!platform::ResolveReplacementTarget(target, resolved)) return {};
  std::string temporary = files_.Add(target);
  if (!temporary.empty()) names_.push_back({target, resolved, temporary});
  return temporary;
}

bool BuildOutputs::Commit() {
  failedPath_.clear();
  if (files_.Commit()) return true;
  // Saved because the string copies below may change errno, which tells the caller why the commit
  // failed.
  const int error = errno;
  failedPath_ = files_.FailedPath();
  for (const Name& name : names_)
    if (name.resolved == files_.FailedPath()) failedPath_ = name.target;
  errno = error;
  return false;
}

std::string BuildOutputs::ShownText(std::string text) const {
  // The search resumes after the inserted target, so a target that contains the temporary's name
  // can't make it loop forever.
  for (const Name& name : names_)
    for (std::size_t at = 0; (at = text.find(name.temporary, at)) != std::string::npos; at += name.target.size())
      text.replace(at, name.temporary.size(), name.target);
  return text;
}

}  // namespace builder
