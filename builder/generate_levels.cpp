#include "builder/generate_levels.h"

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "builder/build_texts.h"
#include "builder/coarsen_block.h"
#include "builder/far_tile_writer.h"
#include "builder/normal_pass.h"
#include "builder/refine_block.h"
#include "builder/thread_limit.h"
#include "builder/thumbnail.h"
#include "platform/last_error_report.h"
#include "terrain/block_digest.h"
#include "terrain/byte_order.h"
#include "terrain/level_reader.h"
#include "terrain/level_writer.h"

namespace builder {

namespace {

constexpr std::size_t kBandBytes = 8u << 20;  // working storage of one band of block rows
constexpr long kPaletteBytes = 1024;         // farTiles.pal: the palette, then the count

struct LevelPass {
  int level;
  int factor;
  std::string_view generateTitle;
  std::string_view normalsTitle;
};
constexpr LevelPass kRefinePasses[] = {{1, 2, kGenerateLevel1, kNormalsLevel1}, {0, 4, kGenerateLevel0, kNormalsLevel0}};
constexpr LevelPass kCoarsenPasses[] = {{3, 2, kGenerateLevel3, kNormalsLevel3},
                                        {4, 4, kGenerateLevel4, kNormalsLevel4},
                                        {5, 8, kGenerateLevel5, kNormalsLevel5}};

std::string LevelFile(const std::string& theaterDir, int level) {
  return theaterDir + "/terrain/theater.l" + std::to_string(level);
}
std::string TextureFile(const std::string& theaterDir, std::string_view name) {
  return theaterDir + "/texture/" + std::string(name);
}

// Block rows per band: as many as fit `perBlock` bytes each in the band's storage.
int BandRows(int blocksPerSide, std::size_t perBlock) {
  const std::size_t rowBytes = std::max<std::size_t>(1, perBlock * static_cast<std::size_t>(blocksPerSide));
  return static_cast<int>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, static_cast<std::size_t>(std::max(blocksPerSide, 1))));
}

// Runs `compute` for bands of block rows on the workers while the calling thread hands
// the previous band to `commit` in order; stops at the first commit that fails. Each band
// is computed into one of two buffers, so no level is ever held whole.
template <class Band, class Compute, class Commit>
bool RunBands(int rows, int bandRows, Compute compute, Commit commit) {
  if (rows <= 0) return true;
  Band bands[2];
  tbb::task_group group;
  compute(bands[0], 0, std::min(rows, bandRows));
  for (int k = 0, first = 0; first < rows; ++k) {
    const int last = std::min(rows, first + bandRows);
    const int nextLast = std::min(rows, last + bandRows);
    Band& next = bands[(k + 1) % 2];
    if (last < rows) group.run([&compute, &next, last, nextLast] { compute(next, last, nextLast); });
    const bool ok = commit(bands[k % 2], first, last);
    group.wait();
    if (!ok) return false;
    first = last;
  }
  return true;
}

class Generator {
 public:
  Generator(const BuildSettings& settings, TextureCatalogue& catalogue, TextureArchive& archive,
            BuildServices& services)
      : settings_(settings),
        services_(services),
        layout_(settings.layout7 ? terrain::PostLayout::Seven : terrain::PostLayout::Nine),
        level2_(&services.Messages(), services.ProgramName()),
        thumbnails_(catalogue, archive, services) {}

  int Run();

 private:
  bool OpenLevel2();
  bool RefinePass(const LevelPass& pass);
  bool CoarsenPass(const LevelPass& pass, FarTileWriter& farTiles);
  bool OpenWriter(terrain::LevelWriter& writer, const std::string& path);
  bool Put(terrain::LevelWriter& writer, const terrain::BlockImage& image, const terrain::BlockDigest& digest,
           const std::string& path);
  bool CloseWriter(terrain::LevelWriter& writer, const std::string& path);
  bool Normals(const LevelPass& pass, int blocksPerSide, const std::string& path);
  void ReportFile(std::string_view prefix, const std::string& path, int error);
  void PatchPalette(std::uint32_t farTileCount);

  const BuildSettings& settings_;
  BuildServices& services_;
  terrain::PostLayout layout_;
  terrain::LevelReader level2_;
  ThumbnailSource thumbnails_;
  int blocks2_ = 0;
};

void Generator::ReportFile(std::string_view prefix, const std::string& path, int error) {
  platform::LastErrorReport(error).Show(services_.Messages(), services_.ProgramName(), prefix, path);
}

bool Generator::OpenLevel2() {
  const std::string path = LevelFile(settings_.theaterDir, 2);
  if (!level2_.Open(path, terrain::MappedFile::kReadOnly)) return services_.FailAndQuit(kCantReadLevel2);
  level2_.SetLayout(layout_);
  // Every block is checked once here, so that no pass reads past the file.
  if (auto bad = level2_.FirstBadBlock()) {
    services_.Notify(FormatText(FormatCount(kBadLevelBlock, *bad), path));
    return services_.FailAndQuit(kCantReadLevel2);
  }
  blocks2_ = level2_.BlocksPerSide();
  return true;
}

bool Generator::OpenWriter(terrain::LevelWriter& writer, const std::string& path) {
  if (writer.Open(path)) return true;
  ReportFile(kCantCreateFile, path, errno);
  return false;
}

bool Generator::Put(terrain::LevelWriter& writer, const terrain::BlockImage& image,
                    const terrain::BlockDigest& digest, const std::string& path) {
  // Offsets are 32-bit: a level that outgrows them cannot be stored, not even partly right.
  const auto blockBytes = static_cast<std::uint32_t>(terrain::BlockBytes(layout_));
  if (writer.RunningOffset() > std::numeric_limits<std::uint32_t>::max() - blockBytes &&
      !writer.Table().Find(digest)) {
    services_.Notify(FormatText(kLevelTooLarge, path));
    return false;
  }
  if (writer.PutDigestedBlock(image, digest, layout_)) return true;
  ReportFile(kCantWriteFile, path, errno);
  return false;
}

bool Generator::CloseWriter(terrain::LevelWriter& writer, const std::string& path) {
  if (writer.Close()) return true;
  ReportFile(kCantWriteFile, path, errno);
  return false;
}

bool Generator::Normals(const LevelPass& pass, int blocksPerSide, const std::string& path) {
  services_.BeginProgress(pass.normalsTitle, blocksPerSide);
  // A level of no blocks is an empty file, which has no posts and cannot be mapped.
  if (blocksPerSide == 0) return true;
  return NormalPass(path, layout_ == terrain::PostLayout::Seven, services_);
}

struct RefineBand {
  std::vector<terrain::BlockImage> images;
  std::vector<terrain::BlockDigest> digests;
};

bool Generator::RefinePass(const LevelPass& pass) {
  const int f = pass.factor;
  const int n = f * blocks2_;
  const std::string path = LevelFile(settings_.theaterDir, pass.level);
  terrain::LevelWriter writer;
  if (!OpenWriter(writer, path)) return false;
  services_.BeginProgress(pass.generateTitle, n);

  auto compute = [&](RefineBand& band, int first, int last) {
    const std::size_t count = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(n);
    band.images.resize(count);
    band.digests.resize(count);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 8), [&](const tbb::blocked_range<std::size_t>& range) {
      for (std::size_t i = range.begin(); i != range.end(); ++i) {
        const std::size_t b = static_cast<std::size_t>(first) * static_cast<std::size_t>(n) + i;
        RefineBlock(static_cast<int>(b % static_cast<std::size_t>(n)), static_cast<int>(b / static_cast<std::size_t>(n)), f,
                    level2_, band.images[i]);
        band.digests[i] = terrain::DigestBlock(band.images[i]);
      }
    });
  };
  auto commit = [&](RefineBand& band, int first, int last) {
    std::size_t i = 0;
    for (int row = first; row < last; ++row) {
      for (int column = 0; column < n; ++column, ++i) {
        if (services_.CancelRequested()) return false;
        if (!Put(writer, band.images[i], band.digests[i], path)) return false;
      }
      services_.StepProgress();
    }
    return true;
  };
  const std::size_t perBlock = sizeof(terrain::BlockImage) + sizeof(terrain::BlockDigest);
  if (!RunBands<RefineBand>(n, BandRows(n, perBlock), compute, commit)) return false;
  if (!CloseWriter(writer, path)) return false;
  return Normals(pass, n, path);
}

struct CoarseBand {
  std::vector<terrain::BlockImage> images;
  std::vector<std::uint32_t> keys;
  std::vector<std::uint64_t> hashes;
  std::vector<terrain::BlockDigest> digests;
};

bool Generator::CoarsenPass(const LevelPass& pass, FarTileWriter& farTiles) {
  const int f = pass.factor;
  const int n = blocks2_ / f;
  const bool stepPerBlock = pass.level != 3;
  const std::size_t keyIds = CoarseKeyIds(f);
  const std::string path = LevelFile(settings_.theaterDir, pass.level);
  terrain::LevelWriter writer;
  if (!OpenWriter(writer, path)) return false;
  services_.BeginProgress(pass.generateTitle, stepPerBlock ? n * n : n);

  auto compute = [&](CoarseBand& band, int first, int last) {
    const std::size_t count = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(n);
    band.images.resize(count);
    band.keys.resize(count * keyIds);
    band.hashes.resize(count * terrain::kPostsPerBlock);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 4), [&](const tbb::blocked_range<std::size_t>& range) {
      for (std::size_t i = range.begin(); i != range.end(); ++i) {
        const std::size_t b = static_cast<std::size_t>(first) * static_cast<std::size_t>(n) + i;
        CollectCoarseBlock(static_cast<int>(b % static_cast<std::size_t>(n)), static_cast<int>(b / static_cast<std::size_t>(n)), f,
                           level2_, band.images[i], std::span(band.keys).subspan(i * keyIds, keyIds),
                           std::span(band.hashes).subspan(i * terrain::kPostsPerBlock, terrain::kPostsPerBlock));
      }
    });
  };
  auto commit = [&](CoarseBand& band, int first, int last) {
    // Far tiles are numbered in block-index order, so they are handed out here, in order.
    std::size_t done = 0;
    bool cancelled = false;
    for (int row = first; row < last && !cancelled; ++row) {
      for (int column = 0; column < n; ++column, ++done) {
        if (services_.CancelRequested()) {
          cancelled = true;
          break;
        }
        AssignFarTiles(band.images[done], f, std::span(band.keys).subspan(done * keyIds, keyIds),
                       std::span(band.hashes).subspan(done * terrain::kPostsPerBlock, terrain::kPostsPerBlock), farTiles);
        services_.SetCounterText(platform::ProgressField::SecondCounter, FormatCount(kFarTileCounter, farTiles.Count()));
        if (stepPerBlock) services_.StepProgress();
      }
      if (!cancelled && !stepPerBlock) services_.StepProgress();
    }
    band.digests.resize(done);
    tbb::parallel_for(std::size_t{0}, done, [&](std::size_t i) { band.digests[i] = terrain::DigestBlock(band.images[i]); });
    for (std::size_t i = 0; i < done; ++i)
      if (!Put(writer, band.images[i], band.digests[i], path)) return false;
    if (!farTiles.Flush()) {
      ReportFile(kCantWriteFile, TextureFile(settings_.theaterDir, "farTiles.raw"), errno);
      return false;
    }
    return !cancelled;
  };
  const std::size_t perBlock = sizeof(terrain::BlockImage) + sizeof(terrain::BlockDigest) +
                               keyIds * sizeof(std::uint32_t) + terrain::kPostsPerBlock * sizeof(std::uint64_t);
  if (!RunBands<CoarseBand>(n, BandRows(n, perBlock), compute, commit)) return false;
  if (!CloseWriter(writer, path)) return false;
  return Normals(pass, n, path);
}

void Generator::PatchPalette(std::uint32_t farTileCount) {
  // Only an existing palette is patched; the builder never makes one.
  std::FILE* palette = std::fopen(TextureFile(settings_.theaterDir, "farTiles.pal").c_str(), "r+b");
  if (palette == nullptr) return;
  std::uint8_t bytes[8] = {};
  terrain::WriteU32LE(bytes, farTileCount);
  if (std::fseek(palette, kPaletteBytes, SEEK_SET) == 0) std::fwrite(bytes, 1, sizeof bytes, palette);
  std::fclose(palette);
}

int Generator::Run() {
  if (services_.CancelRequested()) return 0;
  if (!OpenLevel2()) return 0;
  if (!settings_.level3Only)
    for (const LevelPass& pass : kRefinePasses)
      if (!RefinePass(pass)) return 0;
  if (settings_.levels01Only) return 1;

  const std::string rawPath = TextureFile(settings_.theaterDir, "farTiles.raw");
  FarTileWriter farTiles(thumbnails_, settings_.layout7);
  if (!farTiles.Create(rawPath)) {
    ReportFile(kCantCreateFile, rawPath, errno);
    return 0;
  }
  for (const LevelPass& pass : kCoarsenPasses)
    if (!CoarsenPass(pass, farTiles)) return 0;
  // Coarse posts name their far tiles by index: a short farTiles.raw would not hold them.
  if (!farTiles.Close()) {
    ReportFile(kCantWriteFile, rawPath, errno);
    return 0;
  }
  PatchPalette(farTiles.Count());
  return 1;
}

}  // namespace

int GenerateLevels(const BuildSettings& settings, TextureCatalogue& catalogue, TextureArchive& archive,
                   BuildServices& services) {
  ThreadLimit limit;
  Generator generator(settings, catalogue, archive, services);
  return generator.Run();
}

}  // namespace builder
