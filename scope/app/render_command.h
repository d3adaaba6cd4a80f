#pragma once
// `theaterscope render`: a level of a theater, or its far tiles, as a PNG a person can look
// at. Reads the theater and writes only OUT.png (by way of a temporary beside it).
//
//   render DIR --level N --view hillshade|elevation|texture|normals [--scale K] OUT.png
//   render DIR --far-tiles OUT.png
//
// North is up and each pixel is one post (one per K x K posts with --scale K). Exit code
// 0 when written, 1 when the theater cannot be read or OUT cannot be written, 2 for a
// command line it does not wholly understand (then nothing is read or written).

#include <cstdio>
#include <string>
#include <vector>

namespace scope {

/// Runs `render` with `args` (the words after "render"); messages go to `err`.
int RunRenderCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace scope
