#pragma once
// A file created for writing through one buffer of its own, so that every failed or short
// write is seen: by the Write whose flush fails, or else by Close.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace platform {

class OutputFile {
 public:
  explicit OutputFile(std::size_t bufferSize = 256 * 1024);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// From the next Create on, full buffers are written by a thread of the file's own while
  /// the caller fills the next one; a failed write then shows in a later Write or in Close.
  void SetBackground(bool on) { background_ = on; }
  /// Creates or truncates `path` (permission bits 0644 for a new file). False (errno tells
  /// why) when it cannot be created.
  bool Create(const std::string& path);
  bool IsOpen() const { return file_.IsOpen(); }
  /// Appends bytes; false once any write to the file has failed or run short.
  bool Write(const void* data, std::size_t size);
  /// Writes what is buffered and closes; false when that or any earlier write failed.
  bool Close();

 private:
  bool Flush();
  struct Background;

  File file_;
  bool background_ = false;
  std::unique_ptr<Background> worker_;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failed write
  std::size_t capacity_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform
