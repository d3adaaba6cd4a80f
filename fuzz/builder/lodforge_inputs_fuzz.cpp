// lodforge's outside input: its command line and theater.map as the builder reads it.
// The first byte picks the parser; the rest is the input (arguments split at NUL bytes).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "builder/app/check_files.h"
#include "builder/builder_command_line.h"
#include "terrain/theater_map_header.h"

namespace {

void FuzzCommandLine(std::string_view text) {
  std::vector<std::string_view> args;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      args.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  for (auto slash : {builder::SlashArguments::AreOptions, builder::SlashArguments::AreOptionsOrPaths}) {
    // Nothing on the disk decides how a line reads here.
    builder::BuilderCommandLine line =
        builder::ParseBuilderCommandLine(args, slash, [](std::string_view) { return false; });
    // The directory and the refused word are always arguments, whole.
    auto isArgument = [&args](const std::string& word) {
      for (std::string_view arg : args)
        if (arg == word) return true;
      return false;
    };
    if (!line.theaterDir.empty() && !isArgument(line.theaterDir)) std::abort();
    if (line.fault != builder::LineFault::None && !isArgument(line.faultWord)) std::abort();
    if (line.fault == builder::LineFault::None && !line.faultWord.empty()) std::abort();
  }
}

void FuzzMapFlags(const std::uint8_t* data, size_t size) {
  static int fd = memfd_create("theater.map", 0);
  if (fd < 0) return;
  if (ftruncate(fd, 0) != 0) return;
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
  const terrain::MapParse parse = terrain::ReadTheaterMap("/proc/self/fd/" + std::to_string(fd));
  if (parse.error == terrain::MapError::CannotOpen) std::abort();  // the file is there and readable
  if (!parse.header) {
    // A refused header is refused with a reason.
    if (terrain::DescribeMapError(parse).empty()) std::abort();
    return;
  }
  const std::uint32_t flags = lodforge::BuilderMapFlags(*parse.header);
  if (parse.header->tailBytes < 4 && flags != 0) std::abort();  // no flags word, no flags
  if (size < 1056 && flags != 0) std::abort();                  // too short for any flags word
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    FuzzMapFlags(data + 1, size - 1);
  } else {
    FuzzCommandLine(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
