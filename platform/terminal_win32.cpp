#include "platform/terminal.h"

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/wide_text_win32.h"

// A console is a terminal. Its keys are read as key events, one character as typed (Enter
// as '\n') and echoed to the console as a terminal echoes them, so that what follows a
// prompt starts on a line of its own; a character beyond ASCII comes as its UTF-8 bytes,
// one per call.

namespace platform {

namespace {

/// How often a pipe is looked at while waiting: Windows cannot wait on one for data.
constexpr std::chrono::milliseconds kPipePoll{10};

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))); }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

/// The UTF-8 bytes of a key typed but not yet handed out.
thread_local std::string pendingBytes;

InputByte TakePending() {
  const char byte = pendingBytes.front();
  pendingBytes.erase(0, 1);
  return {InputByte::Status::Read, byte};
}

/// Shows a typed character on the console's screen, a line end for Enter.
void Echo(wchar_t typed) {
  const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return;
  const wchar_t lineEnd[] = L"\r\n";
  DWORD written = 0;
  if (typed == L'\r')
    ::WriteConsoleW(screen, lineEnd, 2, &written, nullptr);
  else if (typed >= L' ')
    ::WriteConsoleW(screen, &typed, 1, &written, nullptr);
  ::CloseHandle(screen);
}

InputByte ReadConsoleByte(HANDLE input, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const DWORD waited = ::WaitForSingleObject(input, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
    if (waited == WAIT_TIMEOUT) return {InputByte::Status::None};
    if (waited != WAIT_OBJECT_0) return {InputByte::Status::Ended};
    INPUT_RECORD record = {};
    DWORD n = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &n)) return {InputByte::Status::Ended};
    // Key releases, mouse and window events, and keys that type nothing are passed over.
    if (n == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0) {
      const wchar_t typed = record.Event.KeyEvent.uChar.UnicodeChar;
      Echo(typed);
      pendingBytes = typed == L'\r' ? std::string("\n") : Utf8FromWide(std::wstring_view(&typed, 1));
      const int repeats = std::max<int>(record.Event.KeyEvent.wRepeatCount, 1);
      const std::string once = pendingBytes;
      for (int i = 1; i < repeats; ++i) pendingBytes += once;
      if (!pendingBytes.empty()) return TakePending();
    }
    if (std::chrono::steady_clock::now() >= until) return {InputByte::Status::None};
  }
}

InputByte ReadPipeByte(HANDLE input, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return {InputByte::Status::Ended};
    if (available > 0) break;
    if (std::chrono::steady_clock::now() >= until) return {InputByte::Status::None};
    std::this_thread::sleep_for(kPipePoll);
  }
  char c = 0;
  DWORD n = 0;
  if (!::ReadFile(input, &c, 1, &n, nullptr) || n == 0) return {InputByte::Status::Ended};
  return {InputByte::Status::Read, c};
}

}  // namespace

bool IsTerminal(std::FILE* stream) { return IsConsole(HandleOf(stream)); }

int TerminalColumns(std::FILE* stream) {
  constexpr int kDefaultColumns = 80;
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (::GetConsoleScreenBufferInfo(HandleOf(stream), &info)) {
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return width;
  }
  if (const char* columns = std::getenv("COLUMNS")) {
    int value = 0;
    const char* end = columns + std::strlen(columns);
    auto [stop, error] = std::from_chars(columns, end, value);
    if (error == std::errc() && stop == end && value > 0) return value;
  }
  return kDefaultColumns;
}

bool InputIsTerminal() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

InputByte ReadInputByte(std::chrono::milliseconds wait) {
  if (!pendingBytes.empty()) return TakePending();
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return {InputByte::Status::Ended};
  if (IsConsole(input)) return ReadConsoleByte(input, wait);
  if (::GetFileType(input) == FILE_TYPE_PIPE) return ReadPipeByte(input, wait);
  // A file or a device such as NUL is always ready.
  char c = 0;
  DWORD n = 0;
  if (!::ReadFile(input, &c, 1, &n, nullptr) || n == 0) return {InputByte::Status::Ended};
  return {InputByte::Status::Read, c};
}

}  // namespace platform
