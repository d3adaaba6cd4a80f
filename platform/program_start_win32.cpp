#include "platform/program_start.h"

#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// Whether `stream` leads nowhere: a GUI-subsystem program started from a console without
// redirection gets no standard handles at all.
bool Unconnected(DWORD stream) {
  HANDLE handle = ::GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

// The programs are GUI-subsystem executables, so the system gives them no console. Started
// from one (cmd, PowerShell, a batch file), they write where the user typed: the parent's
// console is attached, and each standard stream that leads nowhere is opened on it. A
// stream the parent redirected to a file or a pipe is kept.
void AttachParentConsole() {
  if (::GetConsoleWindow() != nullptr) return;  // a console program, or one that has a console
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop
  struct {
    DWORD stream;
    std::FILE* file;
    const wchar_t* device;
    const wchar_t* mode;
  } const streams[] = {{STD_INPUT_HANDLE, stdin, L"CONIN$", L"r"},
                       {STD_OUTPUT_HANDLE, stdout, L"CONOUT$", L"w"},
                       {STD_ERROR_HANDLE, stderr, L"CONOUT$", L"w"}};
  for (const auto& s : streams) {
    if (!Unconnected(s.stream)) continue;
    if (::_wfreopen(s.device, s.mode, s.file) == nullptr) continue;
    ::SetStdHandle(s.stream, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(s.file))));
  }
  ::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

void StartProgram(int& argc, char**& argv) {
  AttachParentConsole();
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;  // the code page's argv is still there
  // Kept for the life of the process, as the argv main was given is.
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  words.clear();
  for (int i = 0; i < count; ++i) words.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

}  // namespace platform
