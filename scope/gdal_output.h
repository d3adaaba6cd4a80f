#pragma once
// Rasters written through GDAL: an in-memory dataset copied by a driver (PNG, GTiff) to a
// temporary beside the target, which is renamed into place only when whole; a failed copy
// leaves the target as it was and no temporary behind.

#include <gdal.h>

#include <string>

namespace scope {

/// Registers GDAL's drivers, once per process, and keeps GDAL's own messages off stderr:
/// the callers report failures in their own words.
void UseGdal();

/// An in-memory dataset, closed when it goes.
class MemDataset {
 public:
  /// A dataset of `bands` bands of `type`, `width` x `height`; Get() is null when GDAL
  /// cannot make one.
  MemDataset(int width, int height, int bands, GDALDataType type);
  ~MemDataset();
  MemDataset(const MemDataset&) = delete;
  MemDataset& operator=(const MemDataset&) = delete;

  /// The dataset, or null.
  GDALDatasetH Get() const { return dataset_; }

 private:
  GDALDatasetH dataset_ = nullptr;
};

/// Copies `source` with `driver` (a GDAL short name) and `options` (creation options,
/// null-terminated, may be null) into `target` by way of a temporary. False with `error`
/// naming `target` and the reason.
bool WriteRaster(GDALDatasetH source, const char* driver, char** options, const std::string& target,
                 std::string& error);

}  // namespace scope
