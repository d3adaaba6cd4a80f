#include "platform/mapped_file.h"

#include <windows.h>

#include <cerrno>
#include <limits>

#include "platform/system_error_win32.h"
#include "platform/wide_text_win32.h"

// The view keeps the file and its mapping object open on Windows: both handles are closed
// once it is made, so fd_ stays -1 here.

namespace platform {

namespace {

/// Closes a handle on every way out of Map.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

}  // namespace

bool MappedFile::Map(const std::string& path, MapMode mode) {
  Unmap();
  const bool readOnly = mode == MapMode::ReadOnly;
  const std::wstring wide = WideFromUtf8(path);
  const HandleCloser file{::CreateFileW(wide.c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return FailWithLastError();
  BY_HANDLE_FILE_INFORMATION info = {};
  if (::GetFileType(file.handle) != FILE_TYPE_DISK) return FailWithErrno(EINVAL);
  if (!::GetFileInformationByHandle(file.handle, &info)) return FailWithLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FailWithErrno(EISDIR);
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size == 0) return FailWithErrno(EINVAL);  // an empty file cannot be mapped
  if (size > std::numeric_limits<std::uint32_t>::max()) return FailWithErrno(EFBIG);
  const HandleCloser mapping{
      ::CreateFileMappingW(file.handle, nullptr, readOnly ? PAGE_READONLY : PAGE_READWRITE, 0, 0, nullptr)};
  if (mapping.handle == nullptr) return FailWithLastError();
  void* view = ::MapViewOfFile(mapping.handle, readOnly ? FILE_MAP_READ : FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) return FailWithLastError();
  view_ = static_cast<std::uint8_t*>(view);
  size_ = static_cast<std::uint32_t>(size);
  mode_ = mode;
  return true;
}

void MappedFile::Unmap() {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  view_ = nullptr;
  size_ = 0;
}

}  // namespace platform
