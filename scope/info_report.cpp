/*
 * Gathers the facts of a theater into a TheaterInfo and prints them as text or as JSON.
 * GatherTheaterInfo does all the file reading and stores problems as text beside the facts they
 * concern, so one damaged file does not stop the rest of the report. The two formatters work from
 * that structure alone and read an empty optional as a fact that is not known.
 */
#include "scope/info_report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "builder/texture_set.h"
#include "platform/fs_path.h"
#include "scope/texture_files.h"
#include "terrain/byte_order.h"

namespace scope {

// Absent levels and an absent texture set do not count, since their problem text stays empty. A
// missing header does.
bool TheaterInfo::AnyProblem() const {
  if (!header || !textureProblem.empty()) return true;
  for (const LevelInfo& level : levels)
    if (!level.problem.empty()) return true;
  return false;
}

TheaterInfo GatherTheaterInfo(const std::string& dir) {
  TheaterInfo info;
  info.dir = dir;
  TheaterFiles files = OpenTheater(dir);
  if (files.map.header)
    info.header = files.map.header;
  else
    info.headerProblem = files.mapPath + ": " + terrain::DescribeMapError(files.map);
  for (TheaterLevel& level : files.levels) {
    LevelInfo& out = info.levels[static_cast<std::size_t>(level.level)];
    out.level = level.level;
    out.present = level.Present();
    // Without a header no level is surveyed and none gets a problem text; the missing header
    // already makes AnyProblem true. The level number and presence are still recorded for the JSON
    // report.
    if (!out.present || !info.header) continue;
    // The order matters: an empty level has nothing to read and gets a survey of zeros, an open
    // reader is surveyed, and a recorded problem is passed on. What is left is a level with one of
    // its two files missing. If the level file exists, the offset file is the one named, and
    // otherwise the level file.
    if (level.empty)
      out.survey = LevelSurvey{};
    else if (level.reader)
      out.survey = SurveyLevel(*level.reader);
    else if (!level.problem.empty())
      out.problem = level.problem;
    else
      out.problem = (level.levelExists ? level.offsetPath : level.levelPath) + ": missing";
  }

  const TexturePaths paths = TexturePathsOf(dir);
  // With an error code these filesystem calls do not throw. A path that cannot be examined counts
  // as not existing.
  std::error_code error;
  if (std::filesystem::exists(platform::FsPath(paths.farTilesRaw), error)) {
    const std::uint64_t bytes = std::filesystem::file_size(platform::FsPath(paths.farTilesRaw), error);
    // Counts whole tiles only: 2560 bytes give 2, and the remaining 512 are dropped. If the size
    // cannot be read, the field stays empty.
    if (!error) info.farTilesRawTiles = bytes / 1024;
    // The count takes the four bytes from 1024 to 1027, so a shorter file is not read. The count
    // then stays empty, which the text report shows as "unrecorded" and the JSON report as null.
    if (auto pal = ReadWholeFile(paths.farTilesPal); pal && pal->size() >= 1028)
      info.farTileCount = terrain::ReadU32LE(pal->data() + 1024);
  }
  if (std::filesystem::exists(platform::FsPath(paths.textureBin), error)) {
    builder::TextureSet set;
    std::string why;
    if (builder::ReadTextureSet(paths.textureBin, set, &why)) {
      builder::TextureCatalogue catalogue;
      catalogue.RebuildCatalogue(set);
      // Both texture fields are set together. FormatInfoText relies on this when it tests
      // textureTiles and then reads textureSets as well.
      info.textureSets = set.setCount;
      info.textureTiles = static_cast<int>(catalogue.Size());
    } else {
      info.textureProblem = paths.textureBin + ": " + why;
    }
  }
  return info;
}

namespace {

/// A float exactly as stored: the shortest decimal that reads back as the same float.
std::string FloatText(float value) {
  char buffer[64];
  // Nine significant digits are enough to tell any two floats apart, so the last round succeeds
  // for every finite value. 0.1f stops at six digits as "0.1", while a third needs eight,
  // "0.33333334". A NaN equals nothing, so it runs through all rounds and keeps the text of the
  // last.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return buffer;
}

/// JSON has no spelling of an infinity or a NaN, which a damaged tail can hold.
std::string JsonFloat(float value) { return std::isfinite(value) ? FloatText(value) : "null"; }

// A mean of 16-bit elevations is finite, so the JSON report can use this text without the null
// case of JsonFloat.
std::string MeanText(double mean) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", mean);
  return buffer;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would pass for
    // control characters below. As unsigned values they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A bare digit, which the text report extends with "-byte" and the JSON report writes as a number.
std::string LayoutText(const terrain::TheaterMapHeader& header) { return header.NinePostLayout() ? "9" : "7"; }

template <typename T>
std::string OrNull(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

}  // namespace

std::string FormatInfoText(const TheaterInfo& info) {
  std::string out = "theater " + info.dir + "\n";
  // The report ends here without a header, so levels, far tiles and textures are not listed even
  // where they were found.
  if (!info.header) return out + "header: " + info.headerProblem + "\n";
  const terrain::TheaterMapHeader& h = *info.header;
  out += "feet " + FloatText(h.feet) + "\n";
  out += "extra1 " + std::to_string(h.extra1) + "\n";
  out += "extra2 " + std::to_string(h.extra2) + "\n";
  out += "meaSize " + std::to_string(h.meaSize) + "\n";
  out += "levelCount " + std::to_string(h.levelCount) + "\n";
  out += "nearTexturedLod " + std::to_string(h.nearTexturedLod) + "\n";
  out += "farTexturedLod " + std::to_string(h.farTexturedLod) + "\n";
  out += "levelSizes";
  for (const terrain::LevelSize& size : h.levelSizes)
    out += " " + std::to_string(size.side) + "/" + std::to_string(size.second);
  out += "\n";
  out += "tail " + std::to_string(h.tailBytes) + " bytes\n";
  out += "flags " + std::to_string(h.flags) + "\n";
  out += "origin " + FloatText(h.originLongitude) + " " + FloatText(h.originLatitude) + "\n";
  out += "post layout " + LayoutText(h) + "-byte\n";
  for (const LevelInfo& level : info.levels) {
    out += "level " + std::to_string(level.level) + ": ";
    if (!level.present) {
      out += "absent\n";
    } else if (!level.survey) {
      // GatherTheaterInfo gives a present level either a survey or a problem whenever there is a
      // header, so this line is not blank.
      out += level.problem + "\n";
    } else {
      const LevelSurvey& s = *level.survey;
      out += std::to_string(s.blocksPerSide) + " blocks a side, " + std::to_string(s.blocks) + " blocks, " +
             std::to_string(s.distinctBlocks) + " distinct, " + std::to_string(s.sharedBlocks) +
             " shared; elevation " + std::to_string(s.minElevation) + " to " + std::to_string(s.maxElevation) +
             " ft, mean " + MeanText(s.meanElevation) + "; tilt " + std::string(TiltEncodingName(s.tilt)) +
             (s.tilt == TiltEncoding::Unknown ? "" : " steps") + "\n";
    }
  }
  out += "far tiles ";
  // The raw file decides whether far tiles are listed at all; the count from the palette file is
  // only read when the raw file exists.
  if (info.farTilesRawTiles)
    out += (info.farTileCount ? std::to_string(*info.farTileCount) : std::string("unrecorded")) +
           " counted in farTiles.pal, " + std::to_string(*info.farTilesRawTiles) + " in farTiles.raw\n";
  else
    out += "none built\n";
  out += "texture set ";
  if (info.textureTiles)
    out += std::to_string(*info.textureTiles) + " tiles in " + std::to_string(*info.textureSets) + " sets\n";
  else if (!info.textureProblem.empty())
    out += info.textureProblem + "\n";
  else
    out += "absent\n";
  return out;
}

// Unlike the text report, this one goes on without a header: it writes null and the problem,
// leaves out postLayout, and still lists the levels and the tile counts.
std::string FormatInfoJson(const TheaterInfo& info) {
  std::string out = "{\"theater\":" + JsonString(info.dir);
  if (!info.header) {
    out += ",\"header\":null,\"headerProblem\":" + JsonString(info.headerProblem);
  } else {
    const terrain::TheaterMapHeader& h = *info.header;
    out += ",\"header\":{\"feet\":" + JsonFloat(h.feet) + ",\"extra1\":" + std::to_string(h.extra1) +
           ",\"extra2\":" + std::to_string(h.extra2) + ",\"meaSize\":" + std::to_string(h.meaSize) +
           ",\"levelCount\":" + std::to_string(h.levelCount) + ",\"nearTexturedLod\":" +
           std::to_string(h.nearTexturedLod) + ",\"farTexturedLod\":" + std::to_string(h.farTexturedLod) +
           ",\"levelSizes\":[";
    for (std::size_t i = 0; i < h.levelSizes.size(); ++i)
      out += (i ? ",[" : "[") + std::to_string(h.levelSizes[i].side) + "," + std::to_string(h.levelSizes[i].second) + "]";
    out += "],\"tailBytes\":" + std::to_string(h.tailBytes) + ",\"flags\":" + std::to_string(h.flags) +
           ",\"originLongitude\":" + JsonFloat(h.originLongitude) + ",\"originLatitude\":" +
           JsonFloat(h.originLatitude) + "}";
    out += ",\"postLayout\":" + LayoutText(h);
  }
  out += ",\"levels\":[";
  for (const LevelInfo& level : info.levels) {
    // The comma depends on the level's number and not on its place in the array, so
    // levels[n].level must equal n for the JSON to be valid.
    if (level.level > 0) out += ",";
    out += "{\"level\":" + std::to_string(level.level) + ",\"present\":" + (level.present ? "true" : "false");
    if (level.survey) {
      const LevelSurvey& s = *level.survey;
      out += ",\"blocksPerSide\":" + std::to_string(s.blocksPerSide) + ",\"blocks\":" + std::to_string(s.blocks) +
             ",\"distinctBlocks\":" + std::to_string(s.distinctBlocks) + ",\"sharedBlocks\":" +
             std::to_string(s.sharedBlocks) + ",\"elevationMin\":" + std::to_string(s.minElevation) +
             ",\"elevationMax\":" + std::to_string(s.maxElevation) + ",\"elevationMean\":" +
             MeanText(s.meanElevation) + ",\"tiltSteps\":" + JsonString(std::string(TiltEncodingName(s.tilt)));
    } else if (!level.problem.empty()) {
      out += ",\"problem\":" + JsonString(level.problem);
    }
    out += "}";
  }
  // These four keys are written even when nothing was found, with null as the value. The texture
  // problem that follows appears only when there is one.
  out += "],\"farTileCount\":" + OrNull(info.farTileCount) + ",\"farTilesRawTiles\":" + OrNull(info.farTilesRawTiles) +
         ",\"textureSets\":" + OrNull(info.textureSets) + ",\"textureTiles\":" + OrNull(info.textureTiles);
  if (!info.textureProblem.empty()) out += ",\"textureProblem\":" + JsonString(info.textureProblem);
  return out + "}\n";
}

}  // namespace scope
