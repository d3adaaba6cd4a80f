#pragma once
// Writes one level's theater.lN and theater.oN from blocks given in block-index order,
// storing identical blocks (same MD5 of the 9-byte image) once.

#include <cstdint>
#include <string>

#include "platform/output_file.h"
#include "terrain/block_digest.h"
#include "terrain/terrain_post.h"

namespace terrain {

class LevelWriter {
 public:
  LevelWriter() = default;
  ~LevelWriter() { Close(); }
  LevelWriter(const LevelWriter&) = delete;
  LevelWriter& operator=(const LevelWriter&) = delete;

  /// Creates (or truncates) `levelPath` and its offset file. No message on failure;
  /// FailedPath() then names the file that could not be created.
  bool Open(const std::string& levelPath);
  /// The file of the first failure since Open: the one that could not be created, or the
  /// one whose write failed (either file's write can fail a PutBlock or Close). Every
  /// call that fails leaves errno as that failure set it.
  const std::string& FailedPath() const { return failedPath_; }
  /// From the next Open on, the post-block file is written by a thread of its own
  /// (OutputFile::SetBackground); a failed write may then show only in a later call.
  void SetBackgroundWrites(bool on) { blocks_.SetBackground(on); }
  /// Stores one block: its offset goes to the offset file; its posts go to the post-block
  /// file unless a block with the same digest was stored before. False on a short write.
  bool PutBlock(const BlockImage& image, PostLayout layout);
  /// As PutBlock, with the digest of `image` already computed (parallel callers).
  bool PutDigestedBlock(const BlockImage& image, const BlockDigest& digest, PostLayout layout);
  /// As PutDigestedBlock, with the block already in its stored form: `stored` holds
  /// BlockBytes(layout) bytes, EncodeBlock of the image whose digest is `digest`.
  bool PutEncodedBlock(const std::uint8_t* stored, const BlockDigest& digest, PostLayout layout);
  /// Writes what is buffered and closes both files; false when that or any write failed.
  /// A short write (disk full, size limit) shows in the PutBlock whose buffer it was, or here.
  bool Close();

  /// Bytes written to the post-block file so far: the offset of the next new block.
  std::uint32_t RunningOffset() const { return runningOffset_; }
  const BlockDigestTable& Table() const { return table_; }

 private:
  bool WriteOffset(std::uint32_t offset);
  bool StoreNew(const std::uint8_t* stored, std::size_t size);
  /// Records the first failure (`path` and errno) and returns false with its errno.
  bool Fail(const std::string& path);

  platform::OutputFile blocks_;
  platform::OutputFile offsets_{64 * 1024};
  std::uint32_t runningOffset_ = 0;
  BlockDigestTable table_;
  std::string levelPath_, offsetPath_;
  std::string failedPath_;
  int failedError_ = 0;
};

}  // namespace terrain
