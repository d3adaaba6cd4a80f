#pragma once
// Positioned reads from a file or from memory, so that parsers of outside files can be
// fed a buffer (tests, fuzzing) and read a real file the same way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file.h"

namespace elevtool {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Size in bytes.
  virtual std::uint64_t Size() const = 0;
  /// Copies up to `size` bytes from `offset` into `dest`; returns how many arrived
  /// (fewer at the end of the data or on a read error). Safe to call from several threads.
  virtual std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t size) = 0;
  /// True when exactly `size` bytes arrived.
  bool ReadExact(std::uint64_t offset, void* dest, std::size_t size) { return ReadAt(offset, dest, size) == size; }
};

/// A file opened for reading; closed with the object.
class FileSource final : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  /// Opens an existing file read-only; false when it cannot be opened or is no regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t size) override;

 private:
  platform::File file_;
  std::uint64_t size_ = 0;
};

/// Bytes held by the caller.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t size) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace elevtool
