#include "platform/process_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// Runs in a child with a 10-byte file-size limit: a 100-byte write must put the 10 bytes
// that fit and then fail with EFBIG. Exit 0 when it does.
[[noreturn]] void WriteBeyondTheLimit(const std::string& path) {
  testing_support::FileSizeLimit limit(10);  // leaves SIGXFSZ at its default action
  if (!limit.Ok()) _exit(3);
  IgnoreFileSizeSignal();
  File file;
  if (!file.Create(path, 0600)) _exit(4);
  char bytes[100] = {};
  errno = 0;
  const bool written = file.Write(bytes, sizeof bytes);
  const int error = errno;
  _exit(!written && error == EFBIG && file.Size() == 10u ? 0 : 1);
}

}  // namespace

TEST(ProcessSignalsDeathTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  testing_support::TempDir dir;
  EXPECT_EXIT(WriteBeyondTheLimit(dir / "file"), testing::ExitedWithCode(0), "");
}

}  // namespace platform
