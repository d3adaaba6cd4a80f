#pragma once
// The Windows side of program_run.h: CreateProcessW with a command line that
// CommandLineToArgvW splits back into the arguments, an environment block of the test's
// own entries and the given ones, stdin NUL, stdout to a file or a pipe, stderr a pipe.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/testing/windows_command_line.h"

namespace testing_support {

namespace detail {

/// A handle the run owns, closed when it goes so that no path leaks one.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Close() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

inline std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

/// The name of an environment entry; the leading '=' of the drives' own ("=C:=C:\x")
/// belongs to it.
inline std::wstring_view EntryName(std::wstring_view entry) {
  return entry.substr(0, entry.find(L'=', 1));
}

/// Compares names as Windows does: ordinal, without regard to case.
inline int CompareNames(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) -
         CSTR_EQUAL;
}

/// The test's own environment with `given` (UTF-8 NAME=value) in place of the entries of
/// the same names, sorted by name as CreateProcessW wants, each entry ended by a NUL and
/// the block by one more.
inline std::wstring EnvironmentBlock(const std::vector<std::string>& given) {
  std::vector<std::wstring> entries;
  for (const std::string& entry : given) entries.push_back(Wide(entry));
  if (wchar_t* own = ::GetEnvironmentStringsW(); own != nullptr) {
    for (const wchar_t* e = own; *e != L'\0'; e += std::wcslen(e) + 1) {
      std::wstring_view entry(e);
      const bool replaced = std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(given.size()),
                                        [&](const std::wstring& g) { return CompareNames(EntryName(g), EntryName(entry)) == 0; });
      if (!replaced) entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(own);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareNames(EntryName(a), EntryName(b)) < 0;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  if (entries.empty()) block += L'\0';
  return block + L'\0';
}

/// An inheritable handle to `path` for one end of the program's stdio.
inline OwnedHandle InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return OwnedHandle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

/// A pipe whose write end only is inherited.
inline bool MakePipe(OwnedHandle& read, OwnedHandle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) return false;
  read = OwnedHandle(r);
  write = OwnedHandle(w);
  return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

/// Everything `pipe` carries until its last write end goes.
inline void ReadAll(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

/// What the run needs that Windows lacks, or empty.
inline std::string_view Unsupported(const ProgramStart& start) {
  if (start.terminalInput || start.errTerminalColumns) return Lack(Ability::Terminals);
  if (start.fileSizeLimit) return Lack(Ability::FileSizeLimit);
  return {};
}

}  // namespace detail

inline ProgramRun StartProgram(const ProgramStart& start) {
  ProgramRun result;
  if (std::string_view lack = detail::Unsupported(start); !lack.empty()) {
    ADD_FAILURE() << start.program << ": " << lack << "; skip the case with THEATER_SKIP_WITHOUT";
    return result;
  }
  const std::string program = ExecutableName(start.program);
  std::wstring commandLine = detail::Wide(WindowsCommandLine(program, start.args));
  std::wstring environment = detail::EnvironmentBlock(start.env);
  const std::wstring cwd = detail::Wide(start.cwd);
  const bool outToPipe = start.outPath.empty();

  detail::OwnedHandle errRead, errWrite, outRead, outWrite, input, process;
  DWORD pid = 0;
  {
    // The program's ends are inheritable until the start has passed them on; a start on
    // another thread meanwhile would hand them to its program too and keep the pipes open.
    static std::mutex starting;
    std::lock_guard<std::mutex> hold(starting);
    if (!detail::MakePipe(errRead, errWrite) || (outToPipe && !detail::MakePipe(outRead, outWrite))) {
      ADD_FAILURE() << "no pipe";
      return result;
    }
    input = detail::InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    if (!outToPipe) outWrite = detail::InheritableFile(detail::Wide(start.outPath), GENERIC_WRITE, CREATE_ALWAYS);
    if (!input || !outWrite) {
      ADD_FAILURE() << "cannot open NUL or " << start.outPath;
      return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                          environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup, &started)) {
      ADD_FAILURE() << "cannot start " << program << " (error " << ::GetLastError() << ")";
      return result;
    }
    ::CloseHandle(started.hThread);
    process = detail::OwnedHandle(started.hProcess);
    pid = started.dwProcessId;
    // The program's ends go, so each pipe ends when the program (and what it started) does.
    errWrite.Close();
    outWrite.Close();
    input.Close();
  }

  std::thread outReader;
  if (outToPipe) outReader = std::thread([&] { detail::ReadAll(outRead.Get(), result.out); });
  std::string pending;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(errRead.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    result.err.append(buffer, n);
    if (!start.onErrLine) continue;
    pending.append(buffer, n);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end > 0 && pending[end - 1] == '\r' ? end - 1 : end);
      pending.erase(0, end + 1);
      start.onErrLine(pid, line);
    }
  }
  if (outReader.joinable()) outReader.join();
  ::WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.Get(), &code)) result.exitCode = static_cast<int>(code);
  if (!outToPipe) {
    std::ifstream out(std::filesystem::path(detail::Wide(start.outPath)), std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  }
  return result;
}

/// Ends the started program `pid` with `exitCode`, as TerminateProcess does (Windows has
/// no signal to send it); false when it cannot be opened or ended.
inline bool EndProgram(ProcessId pid, unsigned exitCode) {
  detail::OwnedHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return process && ::TerminateProcess(process.Get(), exitCode);
}

inline CommandRun RunCommand(const std::string& command) {
  CommandRun result;
  FILE* pipe = ::_popen((command + " 2>&1").c_str(), "rb");
  if (pipe == nullptr) return result;
  char buffer[512];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.exitCode = ::_pclose(pipe);
  return result;
}

}  // namespace testing_support
