/*
 * Turns the words of `export` into a checked request, then opens the level and hands it to the
 * GeoTIFF writer. Understanding the line touches no file, which is what keeps exit code 2 free of
 * side effects. Failures while opening or writing share one error string and give 1.
 */
#include "scope/app/export_command.h"

#include <optional>
#include <string_view>

#include "platform/text_util.h"
#include "scope/app/render_command_line.h"
#include "scope/geotiff_export.h"
#include "scope/render_level.h"
#include "scope/render_texts.h"

namespace scope {
namespace {

constexpr std::string_view kCommand = "export";

struct ExportRequest {
  std::string theaterDir, outPath;
  int level = 0;
  ExportUnit unit = ExportUnit::Feet;
};

/// The request, or the line naming what the words cannot give.
std::string Understand(const std::vector<std::string>& args, ExportRequest& request) {
  const std::string name(kCommand);
  CommandWords words = ParseCommandWords(kCommand, args, {"--level"}, {"--metres"});
  if (!words.fault.empty()) return words.fault;
  // Operands are judged before options, so a line lacking both OUT.tif and --level is told about
  // OUT.tif first.
  if (words.operands.empty()) return platform::FormatText(render_texts::kMissingOperand, {name, "DIR"});
  if (words.operands.size() < 2) return platform::FormatText(render_texts::kMissingOperand, {name, "OUT.tif"});
  if (words.operands.size() > 2) return platform::FormatText(render_texts::kExtraOperand, {name, words.operands[2]});
  request.theaterDir = words.operands[0];
  request.outPath = words.operands[1];
  // The pointer leads into `words`, which must stay alive and unchanged until the level has been
  // parsed.
  const std::string* level = words.Value("--level");
  if (level == nullptr) return platform::FormatText(render_texts::kNoLevel, {name});
  const std::optional<int> levelNumber = LevelOf(*level);
  if (!levelNumber) return platform::FormatText(render_texts::kBadLevel, {name, *level});
  request.level = *levelNumber;
  if (words.Has("--metres")) request.unit = ExportUnit::Metres;
  return {};
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, std::FILE* /*out*/, std::FILE* err) {
  ExportRequest request;
  const std::string fault = Understand(args, request);
  if (!fault.empty()) {
    std::fprintf(err, "%s\n%s\n", fault.c_str(), std::string(render_texts::kExportUsage).c_str());
    return 2;
  }
  RenderLevel level;
  std::string error;
  // The || stops at the first failure: an unopened level is not exported, and `error` keeps the
  // reason of the step that failed.
  if (!level.Open(request.theaterDir, request.level, error) ||
      !ExportGeoTiff(level, request.unit, request.outPath, error)) {
    std::fprintf(err, "%s\n", platform::FormatText(render_texts::kFailed, {kCommand, error}).c_str());
    return 1;
  }
  return 0;
}

}  // namespace scope
