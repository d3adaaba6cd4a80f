/*
 * Joins the help text from fixed pieces in a fixed order, choosing the drawing pieces by the
 * argument, not by the build.
 */
#include "scope/app/usage_text.h"

#include "scope/app/app_texts.h"

namespace scope {

std::string UsageText(DrawingCommands drawing) {
  const bool built = drawing == DrawingCommands::Built;
  std::string usage(texts::kUsageHead);
  usage += built ? texts::kUsageDrawing : texts::kUsageNoDrawing;
  usage += texts::kUsageOptions;
  if (built) usage += texts::kUsageDrawingOptions;
  usage += texts::kUsageTail;
  return usage;
}

}  // namespace scope
