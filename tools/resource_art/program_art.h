#pragma once
// The pictures the Windows programs carry as resources: each program's icon, drawn as its
// Qt front end draws it, and lodforge's busy clip.

#include <vector>

#include "tools/resource_art/canvas.h"
#include "tools/resource_art/clip_file.h"

namespace resource_art {

/// The sizes each icon file holds.
inline constexpr int kIconSizes[] = {16, 24, 32, 48};

/// lodforge's icon at `side` pixels: strata under a ridge, on blue.
Canvas LodforgeIcon(int side);
/// meshmend's icon at `side` pixels: a ridge over a grid of posts, one post lifted.
Canvas MeshmendIcon(int side);

/// The busy clip: a row of cells with a highlight that runs to the end and back, leaving a
/// fading trail. Palette entry 0 is the background (the control's transparent colour).
IndexedClip BusyClip();

}  // namespace resource_art
