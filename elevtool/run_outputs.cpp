#include "elevtool/run_outputs.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file.h"

namespace elevtool {

namespace {

void Drop(std::vector<std::string>& list, const std::string& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

std::vector<std::string> RunOutputs::Seal() {
  // Held until the process ends: no writer makes, renames or removes a file after this.
  mutex_.lock();
  sealed_ = true;
  for (const std::string& temporary : temporaries_) platform::RemoveFile(temporary);
  temporaries_.clear();
  return replaced_;
}

std::vector<std::string> RunOutputs::Replaced() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return replaced_;
}

WholeFileWrite::WholeFileWrite(RunOutputs& outputs, std::string target)
    : outputs_(outputs), target_(std::move(target)) {}

WholeFileWrite::~WholeFileWrite() { Forget(); }

void WholeFileWrite::Forget() {
  std::lock_guard<std::mutex> lock(outputs_.mutex_);
  replacement_.Abandon();
  if (!temporary_.empty()) Drop(outputs_.temporaries_, temporary_);
  temporary_.clear();
}

bool WholeFileWrite::Start() {
  Forget();
  std::lock_guard<std::mutex> lock(outputs_.mutex_);
  if (outputs_.sealed_) {
    errno = EINTR;
    return false;
  }
  temporary_ = replacement_.Add(target_);
  if (temporary_.empty()) return false;
  // Made here, under the lock, so that the list of temporaries on disk is never short. A
  // new target keeps the bits a plain create gives; an old one gets its own at the commit.
  platform::File file;
  if (!file.Create(temporary_, 0666)) {
    const int error = errno;
    replacement_.Abandon();
    temporary_.clear();
    errno = error;
    return false;
  }
  file.Close();
  outputs_.temporaries_.push_back(temporary_);
  return true;
}

bool WholeFileWrite::Commit() {
  if (temporary_.empty()) {
    errno = ENOENT;
    return false;
  }
  // On disk before the rename is let in: the rename then waits for nothing but itself,
  // and a front end ending the program meanwhile waits no longer than that. A failure
  // here is the commit's own sync's to report.
  (void)replacement_.Sync();
  std::lock_guard<std::mutex> lock(outputs_.mutex_);
  if (outputs_.sealed_) {
    errno = EINTR;
    return false;
  }
  if (!replacement_.Commit()) return false;
  Drop(outputs_.temporaries_, temporary_);
  temporary_.clear();
  outputs_.replaced_.push_back(target_);
  return true;
}

}  // namespace elevtool
