// Drives theaterscope's render and export commands for the benchmarks and prints one line
// of figures per call:
//   scope_bench render ARGS...   `theaterscope render ARGS...`
//   scope_bench export ARGS...   `theaterscope export ARGS...`
// THEATER_THREADS limits the threads as everywhere.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "scope/app/export_command.h"
#include "scope/app/render_command.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scope_bench render|export ARGS...\n");
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  const auto start = std::chrono::steady_clock::now();
  int code = 2;
  if (command == "render") code = scope::RunRenderCommand(args, stdout, stderr);
  if (command == "export") code = scope::RunExportCommand(args, stdout, stderr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds %.3f peak_rss_mib %ld exit %d\n", seconds, usage.ru_maxrss / 1024, code);
  return code;
}
