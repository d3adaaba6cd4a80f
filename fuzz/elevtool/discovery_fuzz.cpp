// Feeds arbitrary bytes as the current theater's definition file (.tdf) to meshmend's
// discovery, in a Wine prefix of this process's own whose registry names the theater.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "elevtool/run_settings.h"
#include "elevtool/theater_discovery.h"
#include "fuzz/fuzz_files.h"
#include "platform/testing/recording.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Serves as both the registry's curTheater value and the .tdf file's stem, so the two always
// agree.
constexpr const char* kTheater = "Fuzz Theater";
constexpr const char* kBaseDir = "C:\\Vantor";
// The same folder as kBaseDir seen from the prefix, where drive C: is dosdevices/c:. Change both
// together, along with the installation path checked below.
constexpr const char* kDefinitions = "dosdevices/c:/Vantor/terrdata/theaterdefinition";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& files = fuzz_support::InputFiles::Get();
  // Being static, this runs once per process; later inputs reuse the directories and only replace
  // the .tdf file.
  static const bool made = std::filesystem::create_directories(files.Dir() + "/" + kDefinitions);
  (void)made;
  files.Write(std::string(kDefinitions) + "/" + kTheater + ".tdf", {data, size});

  platform::MapRegistry registry;
  registry.Set(std::string(elevtool::kBaseKey) + "\\4.0", "curTheater", kTheater);
  registry.Set(std::string(elevtool::kBaseKey) + "\\Vantor", "baseDir", kBaseDir);
  elevtool::DiscoveryEnvironment environment{registry, platform::PathMapper(files.Dir()), "/nowhere"};
  elevtool::RunSettings settings;
  elevtool::DiscoveredTheater found = elevtool::DiscoverTheater(settings, environment);

  Check(settings.theaterName == kTheater);
  Check(!found.addonTheater && !found.koreaTheater);
  // The definition names a directory inside the installation, or none.
  const std::string installation = files.Dir() + "/dosdevices/c:/Vantor/";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Text without a t or T, such as "abc", must yield no theater directory.
  if (text.find_first_of("tT") == std::string_view::npos) Check(found.theaterDir.empty());
  if (!found.theaterDir.empty()) {
    // The prefix ends in a slash, so a sibling such as Vantor2 fails the check.
    Check(found.theaterDir.compare(0, installation.size(), installation) == 0);
    Check(found.theaterDir.find('\\') == std::string::npos);
  }
  const elevtool::TheaterGeometry& g = found.geometry;
  // The bound is tested before the multiplication, which therefore cannot overflow: the largest
  // count, 134,217,727, gives 2,147,483,632 posts, still within 32 bits.
  Check(g.level2Blocks >= 0 && g.level2Blocks <= INT32_MAX / 16 && g.level2Posts == 16 * g.level2Blocks);
  Check(g.levelBlocks == g.level2Blocks && g.levelPosts == g.level2Posts && g.postsPerBlock == 16);
  return 0;
}
