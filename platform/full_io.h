#pragma once
// Whole reads and writes on POSIX descriptors: the system may move fewer bytes than asked
// and be interrupted by a signal, so every caller wants these loops rather than one call.

#include <cstddef>
#include <cstdint>

namespace platform {

/// Writes all `size` bytes at the file position. False on an error, errno telling why
/// (EIO for a write that made no progress).
bool WriteFull(int fd, const void* data, std::size_t size);

/// Writes all `size` bytes at `offset`, leaving the file position alone; false as above.
bool WriteFullAt(int fd, const void* data, std::size_t size, std::uint64_t offset);

/// Reads up to `size` bytes at `offset`, leaving the file position alone. Returns how many
/// arrived: fewer at the end of the file (errno EIO) or on an error (errno telling why).
std::size_t ReadFullAt(int fd, void* data, std::size_t size, std::uint64_t offset);

}  // namespace platform
