#include "platform/terminal.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// The byte is compared only for Read, since the other statuses carry none.
bool Is(const InputByte& got, InputByte::Status status, char byte = 0) {
  return got.status == status && (status != InputByte::Status::Read || got.byte == byte);
}

#ifndef _WIN32
// Pseudo-terminals and forked children are POSIX's; the Windows cases follow below.

// In a child: standard input becomes a pipe the case writes to.
TEST(TerminalDeathTest, InputBytesComeOneByOneThenNoneWhileWaitingThenTheEnd) {
  // The child replaces its own standard input, so the test runner's stays as it was. Its exit code
  // names the step that failed: 3 is the setup, 4 to 8 the checks in order. The child's fds[1] is
  // the only write end, so closing it ends the input.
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

TEST(Terminal, ColumnsComeFromTheTerminalsSizeElseColumnsElse80) {
  struct Case {
    unsigned short size;  // 0: a terminal that does not know its size
    const char* columns;  // COLUMNS, or unset
    int expected;
  };
  // A known size wins over the variable (200 against "80"); with size 0 the variable counts only
  // if it is wholly a positive number.
  const Case cases[] = {
      {40, nullptr, 40}, {200, "80", 200}, {0, "40", 40}, {0, "200", 200}, {0, nullptr, 80},
      {0, "0", 80},      {0, "-3", 80},    {0, "12abc", 80}, {0, "", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " / " + (c.columns != nullptr ? c.columns : "(unset)"));
    if (c.columns != nullptr) {
      ::setenv("COLUMNS", c.columns, 1);
    } else {
      ::unsetenv("COLUMNS");
    }
    winsize size{};
    size.ws_col = c.size;
    int master = -1, slave = -1;
    // A null size leaves the new terminal at 0 columns, so the size query succeeds and
    // TerminalColumns must still go on to COLUMNS.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, c.size > 0 ? &size : nullptr), 0);
    std::FILE* stream = ::fdopen(slave, "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(IsTerminal(stream));
    EXPECT_EQ(TerminalColumns(stream), c.expected);
    // Closes the slave descriptor too, as fdopen gave it to the stream; only the master is left to
    // close.
    std::fclose(stream);
    ::close(master);
  }
  // Off a terminal only the variable can say.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ::setenv("COLUMNS", "132", 1);
  EXPECT_EQ(TerminalColumns(file), 132);
  ::unsetenv("COLUMNS");
  EXPECT_EQ(TerminalColumns(file), 80);
  std::fclose(file);
}
#else
// Standard input a pipe, as when the programs are fed by another: nothing while it is
// empty, each byte as written, then the end once its writer has gone.
TEST(Terminal, InputBytesComeOneByOneFromAPipeThenNoneWhileWaitingThenTheEnd) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  // Kept so that the runner's own standard input can be put back at the end.
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, readEnd);
  const std::chrono::milliseconds wait(20);
  EXPECT_FALSE(InputIsTerminal());
  EXPECT_TRUE(Is(ReadInputByte(wait), InputByte::Status::None));
  DWORD written = 0;
  // Both bytes arrive in one write, yet each call below must take just one and leave the other in
  // the pipe.
  EXPECT_TRUE(::WriteFile(writeEnd, "a\n", 2, &written, nullptr) && written == 2);
  EXPECT_TRUE(Is(ReadInputByte(wait), InputByte::Status::Read, 'a'));
  EXPECT_TRUE(Is(ReadInputByte(wait), InputByte::Status::Read, '\n'));
  ::CloseHandle(writeEnd);
  // The pipe is empty and has no writer, so peeking at it fails, and that is reported as the end
  // rather than as None.
  EXPECT_TRUE(Is(ReadInputByte(wait), InputByte::Status::Ended));
  ::SetStdHandle(STD_INPUT_HANDLE, input);
  ::CloseHandle(readEnd);
}

TEST(Terminal, ColumnsOffAConsoleComeFromColumnsElse80) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The empty string comes last, so the variable is left unset for later tests.
  const struct {
    const char* columns;  // "" unsets it
    int expected;
  } cases[] = {{"132", 132}, {"0", 80}, {"-3", 80}, {"12abc", 80}, {"", 80}};
  for (const auto& c : cases) {
    ASSERT_EQ(::_putenv_s("COLUMNS", c.columns), 0);
    EXPECT_EQ(TerminalColumns(file), c.expected) << c.columns;
  }
  std::fclose(file);
}
#endif

TEST(Terminal, AFileIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  std::fclose(file);
}

}  // namespace
}  // namespace platform
