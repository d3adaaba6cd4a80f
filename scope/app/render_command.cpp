/*
 * Turns the words of `render` into a request, draws it into an image in memory and writes that as
 * a PNG. A request is either for the far tiles or for one view of one level, and the two kinds
 * exclude each other's options. Drawing finishes before writing starts, so a theater that can't be
 * read leaves an existing output as it was.
 */
#include "scope/app/render_command.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/text_util.h"
#include "scope/app/render_command_line.h"
#include "scope/render_far_tiles.h"
#include "scope/render_image.h"
#include "scope/render_level.h"
#include "scope/render_png.h"
#include "scope/render_texts.h"

namespace scope {
namespace {

constexpr std::string_view kCommand = "render";

enum class View { Hillshade, Elevation, Texture, Normals };

// `level`, `view` and `scale` have meaning only when `farTiles` is false. The defaults for level
// and view don't reach a drawing, because Understand demands both options; scale alone may be left
// out and then stays 1.
struct RenderRequest {
  std::string theaterDir, outPath;
  bool farTiles = false;
  int level = 0;
  View view = View::Hillshade;
  int scale = 1;
};

// Matches whole words in lower case, so "Hillshade" gives none.
std::optional<View> ViewOf(std::string_view word) {
  if (word == "hillshade") return View::Hillshade;
  if (word == "elevation") return View::Elevation;
  if (word == "texture") return View::Texture;
  if (word == "normals") return View::Normals;
  return std::nullopt;
}

// The number must fill the whole text: "1.5" stops at the point and is refused, "0" is below the
// smallest scale, and "99999999999" doesn't fit an int. There is no upper limit here, because
// RenderLevelView caps the scale by the size of the level.
std::optional<int> ScaleOf(std::string_view text) {
  int scale = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, scale);
  if (text.empty() || error != std::errc() || ptr != end || scale < 1) return std::nullopt;
  return scale;
}

/// The request, or the line naming what the words cannot give.
std::string Understand(const std::vector<std::string>& args, RenderRequest& request) {
  const std::string name(kCommand);
  CommandWords words = ParseCommandWords(kCommand, args, {"--level", "--view", "--scale"}, {"--far-tiles"});
  if (!words.fault.empty()) return words.fault;
  if (words.operands.empty()) return platform::FormatText(render_texts::kMissingOperand, {name, "DIR"});
  if (words.operands.size() < 2) return platform::FormatText(render_texts::kMissingOperand, {name, "OUT.png"});
  if (words.operands.size() > 2) return platform::FormatText(render_texts::kExtraOperand, {name, words.operands[2]});
  request.theaterDir = words.operands[0];
  request.outPath = words.operands[1];
  request.farTiles = words.Has("--far-tiles");
  const std::string* level = words.Value("--level");
  const std::string* view = words.Value("--view");
  const std::string* scale = words.Value("--scale");
  // Settled before the level is demanded, since a far-tiles line has none. Level options given
  // beside it are refused rather than ignored.
  if (request.farTiles) {
    if (level != nullptr || view != nullptr || scale != nullptr)
      return platform::FormatText(render_texts::kFarTilesWithLevel, {name});
    return {};
  }
  if (level == nullptr) return platform::FormatText(render_texts::kNoLevel, {name});
  const std::optional<int> levelNumber = LevelOf(*level);
  if (!levelNumber) return platform::FormatText(render_texts::kBadLevel, {name, *level});
  request.level = *levelNumber;
  if (view == nullptr) return platform::FormatText(render_texts::kNoView, {name});
  const std::optional<View> viewKind = ViewOf(*view);
  if (!viewKind) return platform::FormatText(render_texts::kBadView, {name, *view});
  request.view = *viewKind;
  if (scale != nullptr) {
    const std::optional<int> k = ScaleOf(*scale);
    if (!k) return platform::FormatText(render_texts::kBadScale, {name, *scale});
    request.scale = *k;
  }
  return {};
}

bool RenderLevelView(const RenderRequest& request, RenderImage& image, std::string& error) {
  RenderLevel level;
  if (!level.Open(request.theaterDir, request.level, error)) return false;
  const int posts = level.Posts();
  // A scale beyond the level's width would still give one pixel, so it is capped there: 1000 on 64
  // posts becomes 64. This also keeps the spacing passed to the hillshade within the width of the
  // level.
  const int scale = std::min(request.scale, posts);
  switch (request.view) {
    case View::Hillshade:
      // Neighbouring pixels stand for squares `scale` posts wide, so the spacing grows with them.
      // At 256 feet a post and scale 2, slopes are measured over 512 feet; leaving the factor out
      // would make them look twice as steep.
      image = Hillshade(MeanElevations(level.Elevations(), posts, scale), level.PostSpacingFeet() * scale);
      return true;
    case View::Elevation: {
      const std::vector<std::int16_t> feet = level.Elevations();
      // The range comes from the full set of posts, not from the means, so a given height keeps
      // its colour at any scale. Both iterators point into `feet`, which is why it is held in a
      // local.
      const auto [lowest, highest] = std::minmax_element(feet.begin(), feet.end());
      image = ElevationColours(MeanElevations(feet, posts, scale), *lowest, *highest);
      return true;
    }
    case View::Texture:
      // Texture ids are labels, so they are sampled: the mean of ids 10 and 20 would name texture
      // 15, which may have nothing to do with either.
      image = TextureColours(SampledPosts(level.TextureIds(), posts, scale));
      return true;
    case View::Normals:
      image = NormalColours(SampledPosts(level.Normals(), posts, scale));
      return true;
  }
  // Reached only by a value outside the enumeration, since the four views return above.
  return false;
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args, std::FILE* /*out*/, std::FILE* err) {
  RenderRequest request;
  const std::string fault = Understand(args, request);
  if (!fault.empty()) {
    std::fprintf(err, "%s\n%s\n", fault.c_str(), std::string(render_texts::kRenderUsage).c_str());
    return 2;
  }
  RenderImage image;
  std::string error;
  const bool rendered =
      request.farTiles ? RenderFarTiles(request.theaterDir, image, error) : RenderLevelView(request, image, error);
  // The PNG is written only after a successful drawing, and whichever step failed has left its
  // reason in `error`.
  if (!rendered || !WritePng(image, request.outPath, error)) {
    std::fprintf(err, "%s\n", platform::FormatText(render_texts::kFailed, {kCommand, error}).c_str());
    return 1;
  }
  return 0;
}

}  // namespace scope
