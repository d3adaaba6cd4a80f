#pragma once
// Moving a whole level between its files and a LevelMatrix. The offset table and the
// post-block file are read in large pieces and each stored block copy is decoded from
// memory; the write-back applies every block position in the save order (a stored block
// shared by several positions ends up as the last of them writes it) and then writes the
// changed span of the file back, so the file effect is that of writing post by post in
// place. Posts are read and written in the level's own layout.

#include <atomic>

#include "elevtool/level_files.h"
#include "elevtool/level_matrix.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "terrain/terrain_post.h"

namespace elevtool {

/// The shape of a level on disk.
struct LevelShape {
  int blocksAcross = 0;
  int blocksDown = 0;
  terrain::PostLayout layout = terrain::PostLayout::Nine;
};

/// How a load or save ended.
enum class LevelIoResult {
  Done,     ///< every post moved
  Failed,   ///< a read or write failed; its boxes were shown; the files stay open
  Stopped,  ///< stopRequested was seen; both files were closed
};

/// Reads every post of the level in `files` into `target`, which is allocated anew
/// (zeroed, blocksAcross x blocksDown blocks). On Failed and Stopped `target` is left
/// empty. Reports the current block index after every tenth block row (0, 10, ...).
LevelIoResult LoadLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& target,
                        platform::Progress& progress, const std::atomic<bool>& stopRequested,
                        platform::Messages& messages);

/// Writes every post of `matrix` back to the places its block positions name and releases
/// the matrix on success. A stop between block rows leaves the rows before it written and
/// the rest of the file unchanged. Progress as LoadLevel.
LevelIoResult SaveLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& matrix,
                        platform::Progress& progress, const std::atomic<bool>& stopRequested,
                        platform::Messages& messages);

}  // namespace elevtool
