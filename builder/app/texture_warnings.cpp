/*
 * Turns the findings of a texture report into lines of text for the user: unread thumbnails first,
 * then unknown textures, then the palette. A report without findings gives an empty list.
 */
#include "builder/app/texture_warnings.h"

#include <algorithm>
#include <string_view>

#include "builder/app/app_texts.h"
#include "platform/text_util.h"

namespace lodforge {

namespace {

// The first few ids, then a mark that there are more.
std::string FirstIds(const std::vector<std::uint32_t>& ids) {
  std::string shown;
  const std::size_t count = std::min<std::size_t>(ids.size(), kWarnedIds);
  for (std::size_t i = 0; i < count; ++i) shown += (i == 0 ? "" : ", ") + std::to_string(ids[i]);
  // A list of exactly kWarnedIds ids is shown whole and gets no mark.
  if (ids.size() > count) shown += kWarnMoreIds;
  return shown;
}

void AddIdsLine(std::vector<std::string>& lines, const std::vector<std::uint32_t>& ids, std::string_view one,
                std::string_view many) {
  if (ids.empty()) return;
  // A single id fills the singular text alone. The plural text takes the full count first, so 50
  // ids are reported as 50 even where fewer are listed.
  if (ids.size() == 1) {
    lines.push_back(platform::FormatText(one, {FirstIds(ids)}));
  } else {
    lines.push_back(platform::FormatText(many, {std::to_string(ids.size()), FirstIds(ids)}));
  }
}

}  // namespace

std::vector<std::string> TextureWarningLines(const builder::TextureReport& report) {
  std::vector<std::string> lines;
  AddIdsLine(lines, report.unreadThumbnails, kWarnThumbnailUnread, kWarnThumbnailsUnread);
  AddIdsLine(lines, report.unknownTextures, kWarnTextureUnknown, kWarnTexturesUnknown);
  const std::string count = std::to_string(report.farTileCount);
  // The palette has one finding, so at most one of these two lines is added.
  if (report.palette == builder::PaletteFinding::Missing)
    lines.push_back(platform::FormatText(kWarnPaletteMissing, {report.palettePath, count}));
  if (report.palette == builder::PaletteFinding::Short)
    lines.push_back(platform::FormatText(kWarnPaletteShort, {report.palettePath, std::to_string(report.paletteBytes),
                                                             std::to_string(report.patchedBytes), count}));
  return lines;
}

}  // namespace lodforge
