#pragma once
// `theaterscope export`: a level's elevations as a GeoTIFF (EPSG:4326, the post geometry's
// geotransform), int16 feet or, with --metres, float32 metres. Reads the theater and writes
// only OUT.tif (by way of a temporary beside it).
//
//   export DIR --level N [--metres] OUT.tif
//
// Exit code 0 when written, 1 when the theater cannot be read or OUT cannot be written, 2
// for a command line it does not wholly understand (then nothing is read or written).

#include <cstdio>
#include <string>
#include <vector>

namespace scope {

/// Runs `export` with `args` (the words after "export"); messages go to `err`.
int RunExportCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace scope
