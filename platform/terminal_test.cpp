#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool Is(const InputByte& got, InputByte::Status status, char byte = 0) {
  return got.status == status && (status != InputByte::Status::Read || got.byte == byte);
}

// In a child: standard input becomes a pipe the case writes to.
TEST(TerminalDeathTest, InputBytesComeOneByOneThenNoneWhileWaitingThenTheEnd) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (::pipe(fds) != 0 || ::dup2(fds[0], STDIN_FILENO) < 0) std::_Exit(3);
        if (InputIsTerminal()) std::_Exit(4);
        const std::chrono::milliseconds wait(20);
        if (!Is(ReadInputByte(wait), InputByte::Status::None)) std::_Exit(5);
        if (::write(fds[1], "a\n", 2) != 2) std::_Exit(3);
        if (!Is(ReadInputByte(wait), InputByte::Status::Read, 'a')) std::_Exit(6);
        if (!Is(ReadInputByte(wait), InputByte::Status::Read, '\n')) std::_Exit(7);
        ::close(fds[1]);
        std::_Exit(Is(ReadInputByte(wait), InputByte::Status::Ended) ? 0 : 8);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Terminal, AFileIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  std::fclose(file);
}

}  // namespace
}  // namespace platform
