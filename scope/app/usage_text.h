#pragma once
// theaterscope --help. render and export draw and write through GDAL, which a build
// without it (THEATER_WITH_GDAL off, as on Windows) leaves out; the help then lists only
// the commands there are. Both variants can be asked for, so the tests of either run in
// every build.

#include <string>

namespace scope {

/// render and export are part of the build, or left out of it.
enum class DrawingCommands { Built, LeftOut };

/// This build's.
#ifdef THEATER_WITH_GDAL
inline constexpr DrawingCommands kBuildDrawingCommands = DrawingCommands::Built;
#else
inline constexpr DrawingCommands kBuildDrawingCommands = DrawingCommands::LeftOut;
#endif

/// The text of theaterscope --help for a build with or without render and export.
std::string UsageText(DrawingCommands drawing = kBuildDrawingCommands);

}  // namespace scope
