#include "elevtool/theater_discovery.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/fs_path.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "terrain/level_geometry.h"
#include "terrain/level_paths.h"

namespace elevtool {
namespace {

using std::string_view;

// Names compare by their first letters only: a longer name that begins with the word counts.
using platform::StartsWithIgnoreCase;

/// Level-2 blocks per side of a theater whose theater.o2 cannot be read: the large
/// theaters' size, and every other theater's.
constexpr std::int32_t kLargeTheaterBlocks = 128;
constexpr std::int32_t kTheaterBlocks = 64;

std::string Key(bool laterEdition, string_view subKey) {
  std::string key(laterEdition ? kLaterEditionBaseKey : kBaseKey);
  if (!subKey.empty()) {
    key.push_back('\\');
    key.append(subKey);
  }
  return key;
}

// A current theater written with trailing blanks means the name without them.
std::string TheaterNameFrom(std::string value) {
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.size() > kMaxTheaterName) value.resize(kMaxTheaterName);
  return value;
}

std::uint64_t FileSize(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(platform::FsPath(path), error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

// The terrain directory a .tdf file names, relative to the installation: the text after
// the first blank of its "terraindir" line. Nothing when the line or its blank is missing.
std::optional<std::string> TerrainDirFromTdf(std::ifstream& file) {
  std::string line;
  while (std::getline(file, line)) {
    if (!StartsWithIgnoreCase(line, "terraindir")) continue;
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    std::string value = line.substr(blank + 1);
    // Only the line break goes: a last line without one keeps its last character.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
  }
  return std::nullopt;
}

}  // namespace

DiscoveredTheater DiscoverTheater(RunSettings& settings, const DiscoveryEnvironment& environment) {
  DiscoveredTheater found;
  const platform::PathMapper& paths = environment.paths;

  // This system's paths are opened as given, relative ones from the current directory.
  if (!settings.nativePaths) {
    // A bare file name lies in the current directory.
    if (!settings.userFile.empty() && settings.userFile.find_first_of("\\/") == std::string::npos)
      settings.userFile = platform::JoinPathAlways(environment.currentDirectory, settings.userFile);
    settings.userFile = paths.NativeFromRoot(settings.userFile, &found.caseNotes);
    settings.mapFile = paths.NativeFromRoot(settings.mapFile, &found.caseNotes);
  }

  if (!settings.theaterOverride && !settings.laterEdition) {
    if (auto name = environment.registry.ReadString(Key(false, "4.0"), "curTheater"))
      settings.theaterName = TheaterNameFrom(std::move(*name));
  }
  const std::string& name = settings.theaterName;
  found.addonTheater = StartsWithIgnoreCase(name, "Operation");

  // Paths are composed in the installation's own form and mapped once for opening.
  if (settings.theaterOverride) {
    found.theaterDir = settings.nativePaths ? settings.overrideDirectory
                                            : paths.NativeFromRoot(settings.overrideDirectory, &found.caseNotes);
  } else {
    const std::string key = Key(settings.laterEdition, "Vantor");
    std::string baseDir = environment.registry.ReadString(key, "baseDir").value_or(std::string());
    if (std::string source = environment.registry.Source(); baseDir.empty() && !source.empty())
      found.missingValue = MissingRegistryValue{std::move(source), key, "baseDir"};
    if (found.addonTheater) {
      found.theaterDir = paths.Native(baseDir + "\\DuneveilTheaterAddon\\terrdata", &found.caseNotes);
    } else {
      std::ifstream tdf(paths.Native(baseDir + "\\terrdata\\theaterdefinition\\" + name + ".tdf", &found.caseNotes));
      if (tdf) {
        if (auto terrainDir = TerrainDirFromTdf(tdf)) found.theaterDir = paths.Native(baseDir + "\\" + *terrainDir, &found.caseNotes);
      } else {
        found.theaterDir = paths.Native(baseDir + "\\terrdata\\" + name, &found.caseNotes);
      }
    }
  }

  TheaterGeometry& g = found.geometry;
  std::uint64_t offsetBytes = FileSize(terrain::OffsetPath(found.theaterDir, 2, terrain::DirJoin::AlwaysSlash));
  if (offsetBytes >= 1) {
    // Blocks per side must leave posts per side within int32.
    constexpr std::uint64_t kMaxBlocks = INT32_MAX / kPostsPerBlock;
    std::uint64_t blocks = terrain::ShapeOfOffsetTable(offsetBytes).blocksPerSide;
    g.level2Blocks = static_cast<std::int32_t>(blocks < kMaxBlocks ? blocks : kMaxBlocks);
  } else {
    found.koreaTheater = StartsWithIgnoreCase(name, "Korea");
    bool large = StartsWithIgnoreCase(name, "sandreef") || found.addonTheater || StartsWithIgnoreCase(name, "Iceland");
    g.level2Blocks = large ? kLargeTheaterBlocks : kTheaterBlocks;
  }
  g.level2Posts = g.level2Blocks * kPostsPerBlock;
  g.postsPerBlock = kPostsPerBlock;
  g.levelBlocks = g.level2Blocks;
  g.levelPosts = g.level2Posts;
  return found;
}

std::vector<platform::PathNote> DiscoveryNotes(const DiscoveredTheater& found) {
  std::vector<platform::PathNote> notes = found.caseNotes;
  if (const auto& missing = found.missingValue)
    notes.push_back({found.theaterDir, platform::FormatText(platform::kRegistryValueMissing,
                                                            {missing->source, missing->name, missing->key})});
  return notes;
}

}  // namespace elevtool
