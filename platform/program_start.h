#pragma once
// What every program does before anything else, so that inside it every string is UTF-8
// on either system.

namespace platform {

/// Called first thing in every main with main's own argc and argv. On Windows the console
/// then shows the UTF-8 the program prints, and argv is remade as UTF-8 from the wide
/// command line (the system hands main only its code page's form), kept for the life of
/// the process. A Windows program started from a console writes there even as a GUI-subsystem
/// executable (it attaches to its parent's console). On Linux arguments and output are UTF-8 already and nothing changes.
void StartProgram(int& argc, char**& argv);

}  // namespace platform
