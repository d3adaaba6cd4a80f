/*
 * Makes in-memory rasters and copies them into files through a GDAL driver. Both MemDataset and
 * WriteRaster call UseGdal before looking up a driver, so callers need no setup of their own.
 * WriteRaster lets the driver write under a temporary name, closes the copy and commits the
 * replacement only if GDAL reported no failure.
 */
#include "scope/gdal_output.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/file_replacement.h"
#include "platform/text_util.h"
#include "scope/render_texts.h"

namespace scope {

void UseGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

MemDataset::MemDataset(int width, int height, int bands, GDALDataType type) {
  UseGdal();
  GDALDriverH mem = GDALGetDriverByName("MEM");
  if (mem != nullptr) dataset_ = GDALCreate(mem, "", width, height, bands, type, nullptr);
}

MemDataset::~MemDataset() {
  if (dataset_ != nullptr) GDALClose(dataset_);
}

bool WriteRaster(GDALDatasetH source, const char* driver, char** options, const std::string& target,
                 std::string& error) {
  UseGdal();
  platform::FileReplacements replacements;
  const std::string temporary = replacements.Add(target);
  if (temporary.empty()) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, std::strerror(errno)});
    return false;
  }
  GDALDriverH output = GDALGetDriverByName(driver);
  // GDAL keeps its last error until it is reset. A failure left by an earlier call would otherwise
  // make the check after the close reject a good copy.
  CPLErrorReset();
  GDALDatasetH copy =
      output == nullptr ? nullptr : GDALCreateCopy(output, temporary.c_str(), source, FALSE, options, nullptr, nullptr);
  // Closing flushes what the driver still holds; a failure there is a failed write too.
  if (copy != nullptr) GDALClose(copy);
  // Warnings rank below CE_Failure, so a copy that only raised warnings still counts as written.
  const bool written = copy != nullptr && CPLGetLastErrorType() < CE_Failure;
  if (!written) {
    const std::string_view why = CPLGetLastErrorMsg();
    // A driver that was not found may leave no GDAL message; the general text then stands in for
    // it.
    error = platform::FormatText(render_texts::kCannotWrite, {target, why.empty() ? render_texts::kGdalFailed : why});
    return false;
  }
  if (!replacements.Commit()) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, std::strerror(errno)});
    return false;
  }
  return true;
}

}  // namespace scope
