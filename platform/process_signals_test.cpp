#include "platform/process_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/full_io.h"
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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) _exit(4);
  char bytes[100] = {};
  errno = 0;
  const bool written = WriteFull(fd, bytes, sizeof bytes);
  const int error = errno;
  struct stat info = {};
  ::fstat(fd, &info);
  _exit(!written && error == EFBIG && info.st_size == 10 ? 0 : 1);
}

}  // namespace

TEST(ProcessSignalsDeathTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  testing_support::TempDir dir;
  EXPECT_EXIT(WriteBeyondTheLimit(dir / "file"), testing::ExitedWithCode(0), "");
}

}  // namespace platform
