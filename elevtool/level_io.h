#pragma once
// Moving a whole level between its files and a LevelMatrix, a stored block copy at a
// time: the load reads each copy once (positions sharing it take its posts), the save
// writes each copy as the last position naming it leaves it, with the same file effect as
// writing every post in place in block-index order (a stop between block rows included).
// Posts are read and written in the level's own layout.


#include "elevtool/level_files.h"
#include "elevtool/level_image.h"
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
  Stopped,  ///< the progress was cancelled; both files were closed
};

/// Reads every post of the level in `files` into `target`, which is allocated anew
/// (zeroed, blocksAcross x blocksDown blocks). On Failed and Stopped `target` is left
/// empty. Reports the current block index after every tenth block row (0, 10, ...).
/// With `keep`, the bytes read are kept there for the save of the same level.
LevelIoResult LoadLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& target,
                        platform::Progress& progress, platform::Messages& messages,
                        LevelImage* keep = nullptr);

/// Writes every post of `matrix` back to the places its block positions name and releases
/// the matrix on success. A stop between block rows leaves the rows before it written and
/// the rest of the file unchanged. Progress as LoadLevel. `base`, the image the load
/// kept, spares reading the file again while the file is as it was then.
/// With `output` (an empty file open for writing) the level file is only read: the whole
/// new file, every byte of it, goes to `output`, the same bytes an in-place save would
/// leave; a stop is seen while it is written too. After a stop or a failure `output` holds
/// nothing of use.
LevelIoResult SaveLevel(LevelFiles& files, const LevelShape& shape, LevelMatrix& matrix,
                        platform::Progress& progress, platform::Messages& messages,
                        LevelImage* base = nullptr,
                        const TerrainFile* output = nullptr);

}  // namespace elevtool
