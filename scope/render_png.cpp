/*
 * Copies a rendered image band by band into an in-memory GDAL dataset, then has WriteRaster encode
 * that dataset as a PNG at the target.
 */
#include "scope/render_png.h"

#include "platform/text_util.h"
#include "scope/gdal_output.h"
#include "scope/render_texts.h"

namespace scope {

bool WritePng(const RenderImage& image, const std::string& target, std::string& error) {
  MemDataset mem(image.width, image.height, image.bands, GDT_Byte);
  if (mem.Get() == nullptr) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, render_texts::kNoMemoryForRaster});
    return false;
  }
  for (int b = 0; b < image.bands; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(mem.Get(), b + 1);
    // Bands lie one after another in pixels: in a 10 x 4 image band 2 starts at byte 80. The
    // const_cast is there because GDALRasterIO takes a plain void* even when it only reads the
    // buffer.
    void* data = const_cast<std::uint8_t*>(image.pixels.data() + static_cast<std::size_t>(b) * image.width * image.height);
    if (GDALRasterIO(band, GF_Write, 0, 0, image.width, image.height, data, image.width, image.height, GDT_Byte, 0,
                     0) != CE_None) {
      error = platform::FormatText(render_texts::kCannotWrite, {target, render_texts::kNoMemoryForRaster});
      return false;
    }
    // GDAL numbers red, green and blue consecutively, so adding b picks the colour.
    GDALSetRasterColorInterpretation(band, image.bands == 1 ? GCI_GrayIndex : static_cast<GDALColorInterp>(GCI_RedBand + b));
  }
  return WriteRaster(mem.Get(), "PNG", nullptr, target, error);
}

}  // namespace scope
