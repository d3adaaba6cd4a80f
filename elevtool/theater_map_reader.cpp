#include "elevtool/theater_map_reader.h"

#include <algorithm>

#include "elevtool/elevtool_texts.h"

namespace elevtool {

namespace {

// The box of the field a short header ends in. extra1 and extra2 have no box of their
// own: a header that ends there shows as a short meaSize.
const texts::Box& BoxOfField(terrain::MapField field) {
  switch (field) {
    case terrain::MapField::Feet: return texts::kHeaderFeet;
    case terrain::MapField::Extra1:
    case terrain::MapField::Extra2:
    case terrain::MapField::MeaSize: return texts::kHeaderMeaSize;
    case terrain::MapField::LevelCount: return texts::kHeaderLevels;
    case terrain::MapField::NearTexturedLod: return texts::kHeaderNearLod;
    case terrain::MapField::FarTexturedLod: return texts::kHeaderFarLod;
    case terrain::MapField::Palette: return texts::kHeaderPalette;
    case terrain::MapField::LevelSizes: return texts::kHeaderLevelSize;
  }
  return texts::kHeaderFeet;
}

}  // namespace

bool ReadTheaterMap(const std::string& path, TheaterMapInfo& info, platform::Messages& messages) {
  info.opened = false;
  info.tableRead = false;
  info.error = terrain::MapError::None;
  const terrain::MapParse parse = terrain::ReadTheaterMap(path);
  info.error = parse.error;
  if (parse.error == terrain::MapError::CannotOpen) return false;
  info.opened = true;
  if (!parse.header) {
    if (parse.error == terrain::MapError::FeetNotPositive) {
      // Every size the run works out is scaled by it: the header is refused by name.
      texts::ShowBox(messages, texts::kHeaderBadValue, {path, terrain::DescribeMapError(parse)});
    } else {
      texts::ShowBoxAboutFile(messages, BoxOfField(parse.field), path);
    }
    return false;
  }
  const terrain::TheaterMapHeader& h = *parse.header;
  info.feet = h.feet;
  info.extra1 = h.extra1;
  info.extra2 = h.extra2;
  info.meaSize = h.meaSize;
  info.levelCount = h.levelCount;
  info.nearTexturedLod = h.nearTexturedLod;
  info.farTexturedLod = h.farTexturedLod;
  info.palette = h.palette;
  info.levelSizeFirst.fill(0);
  info.levelSizeSecond.fill(0);
  for (std::size_t i = 0; i < std::min<std::size_t>(h.levelSizes.size(), kLevelTableSize); ++i) {
    info.levelSizeFirst[i] = h.levelSizes[i].side;
    info.levelSizeSecond[i] = h.levelSizes[i].second;
  }
  info.tableRead = true;

  // The tail: the origin values it holds whole are taken, the others keep the caller's;
  // the flags count only with the whole tail (without it the posts are 7-byte ones).
  if (h.tailBytes >= 8) info.originLongitude = h.originLongitude;
  if (h.tailBytes >= 12) info.originLatitude = h.originLatitude;
  const bool complete = h.tailBytes == terrain::kMapTailBytes;
  info.flags = complete ? h.flags : 0;
  return complete;
}

}  // namespace elevtool
