/*
 * Turns an art name into finished file bytes by pairing a drawing function with its encoder; icons
 * are drawn afresh for each size in kIconSizes, not scaled from one picture.
 */
#include "tools/resource_art/resource_art.h"

#include "tools/resource_art/icon_file.h"
#include "tools/resource_art/program_art.h"

namespace resource_art {

namespace {

Bytes IconFile(Canvas (*draw)(int side)) {
  std::vector<Canvas> images;
  for (int side : kIconSizes) images.push_back(draw(side));
  return EncodeIcon(images);
}

}  // namespace

std::optional<Bytes> MakeArt(std::string_view name) {
  if (name == "lodforge-icon") return IconFile(LodforgeIcon);
  if (name == "meshmend-icon") return IconFile(MeshmendIcon);
  if (name == "busy-clip") return EncodeClip(BusyClip());
  return std::nullopt;
}

}  // namespace resource_art
