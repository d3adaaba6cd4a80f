#include "builder/generate_levels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "builder/build_outputs.h"
#include "builder/build_texts.h"
#include "builder/coarsen_block.h"
#include "builder/digest_cache.h"
#include "builder/far_tile_writer.h"
#include "builder/normal_pass.h"
#include "builder/normal_patches.h"
#include "builder/refine_block.h"
#include "builder/thumbnail.h"
#include "platform/fs_path.h"
#include "platform/last_error_report.h"
#include "platform/file.h"
#include "platform/output_file.h"
#include "platform/parallel.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "platform/thread_request.h"
#include "terrain/block_digest.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"
#include "terrain/level_reader.h"
#include "terrain/level_writer.h"

namespace builder {

namespace {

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

// The theater directory as the user gave it, then "/terrain/...", as the messages show it.
std::string LevelFile(const std::string& theaterDir, int level) {
  return terrain::LevelPath(theaterDir, level, terrain::DirJoin::AlwaysSlash);
}
std::string TextureFile(const std::string& theaterDir, std::string_view name) {
  return platform::JoinPathAlways(theaterDir, "texture/" + std::string(name));
}

// Block rows per band: as many as fit `perBlock` bytes each in `bandBytes`, at least one.
int BandRows(std::size_t bandBytes, int blocksPerSide, std::size_t perBlock) {
  const std::size_t rowBytes = std::max<std::size_t>(1, perBlock * static_cast<std::size_t>(blocksPerSide));
  return static_cast<int>(std::clamp<std::size_t>(bandBytes / rowBytes, 1, static_cast<std::size_t>(std::max(blocksPerSide, 1))));
}

// Runs `compute` for bands of block rows on the workers while the calling thread hands
// the previous band to `commit` in order; stops at the first commit that fails. Each band
// is computed into one of two buffers, so no level is ever held whole.
template <class Band, class Compute, class Commit>
bool RunBands(int rows, int bandRows, Compute compute, Commit commit) {
  if (rows <= 0) return true;
  Band bands[2];
  platform::BackgroundTasks group;
  compute(bands[0], 0, std::min(rows, bandRows));
  for (int k = 0, first = 0; first < rows; ++k) {
    const int last = std::min(rows, first + bandRows);
    const int nextLast = std::min(rows, last + bandRows);
    Band& next = bands[(k + 1) % 2];
    if (last < rows) group.Run([&compute, &next, last, nextLast] { compute(next, last, nextLast); });
    const bool ok = commit(bands[k % 2], first, last);
    group.Wait();
    if (!ok) return false;
    first = last;
  }
  return true;
}

// The window of block (bx, by) of a band of block rows [first, last): the block and its
// left and right neighbours from the band's images, the rows above and below from the
// band's halo rows (post row 15 of block row first - 1, post row 0 of block row last).
struct Halo {
  std::vector<std::int32_t> above, below;  // 16 elevations per block column
};

void BandWindow(const std::vector<terrain::BlockImage>& images, const Halo& halo, int n, int first, int last, int bx,
                int by, ElevationWindow& window) {
  constexpr int S = terrain::kBlockSide;
  auto image = [&](int x, int y) -> const terrain::BlockImage& {
    return images[static_cast<std::size_t>(y - first) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)];
  };
  const terrain::BlockImage& here = image(bx, by);
  for (int r = 0; r < S; ++r)
    for (int c = 0; c < S; ++c) window[r + 1][c + 1] = ImageElevation(here, terrain::PostIndex(c, r));
  for (int c = 0; c < S; ++c) {
    const std::size_t at = static_cast<std::size_t>(bx) * S + static_cast<std::size_t>(c);
    window[0][c + 1] = by > first ? ImageElevation(image(bx, by - 1), terrain::PostIndex(c, S - 1))
                                  : (by > 0 ? halo.above[at] : 0);
    window[S + 1][c + 1] = by + 1 < last ? ImageElevation(image(bx, by + 1), terrain::PostIndex(c, 0))
                                         : (by + 1 < n ? halo.below[at] : 0);
  }
  for (int r = 0; r < S; ++r) {
    window[r + 1][0] = bx > 0 ? ImageElevation(image(bx - 1, by), terrain::PostIndex(S - 1, r)) : 0;
    window[r + 1][S + 1] = bx + 1 < n ? ImageElevation(image(bx + 1, by), terrain::PostIndex(0, r)) : 0;
  }
}

// Fills the halo rows of a band with `row(bx, by, postRow, out)`.
template <class Row>
void FillHalo(Halo& halo, int n, int first, int last, Row row) {
  halo.above.assign(first > 0 ? static_cast<std::size_t>(n) * terrain::kBlockSide : 0, 0);
  halo.below.assign(last < n ? static_cast<std::size_t>(n) * terrain::kBlockSide : 0, 0);
  platform::ParallelFor(static_cast<std::size_t>(std::max(n, 0)), [&](std::size_t from, std::size_t to) {
    for (int bx = static_cast<int>(from); bx != static_cast<int>(to); ++bx) {
      const std::size_t at = static_cast<std::size_t>(bx) * terrain::kBlockSide;
      if (first > 0) row(bx, first - 1, terrain::kBlockSide - 1, halo.above.data() + at);
      if (last < n) row(bx, last, 0, halo.below.data() + at);
    }
  });
}

class Generator {
 public:
  Generator(const BuildSettings& settings, TextureCatalogue& catalogue, TextureArchive& archive,
            BuildServices& services, TextureReport& report)
      : settings_(settings),
        services_(services),
        report_(report),
        layout_(settings.layout),
        level2_(&services.Messages(), services.ProgramName()),
        thumbnails_(catalogue, archive, services),
        named_(services.Messages(), outputs_),
        namedServices_(services.Progress(), named_, services.ProgramName()) {}

  int Run();

 private:
  bool OpenLevel2();
  bool RegisterOutputs();
  // The temporary a target is written under.
  const std::string& Temporary(const std::string& target) { return temporaries_[target]; }
  bool RefinePass(const LevelPass& pass);
  bool CoarsenPass(const LevelPass& pass, FarTileWriter& farTiles);
  bool OpenWriter(terrain::LevelWriter& writer, const std::string& path);
  bool Store(terrain::LevelWriter& writer, const terrain::BlockImage& image, const std::uint8_t* stored,
             const terrain::BlockDigest& digest, bool levelGround, const std::string& path, NormalPatches& patches);
  // The stored form of block `i` of a band: its image itself in the 9-byte layout.
  const std::uint8_t* StoredForm(std::vector<terrain::BlockImage>& images, std::vector<std::uint8_t>& stored,
                                 std::size_t i) const;
  void Encode(std::vector<terrain::BlockImage>& images, std::vector<std::uint8_t>& stored, std::size_t i) const;
  bool FinishLevel(const LevelPass& pass, int blocksPerSide, terrain::LevelWriter& writer, const std::string& path,
                   const NormalPatches& patches);
  void ReportFile(std::string_view prefix, const std::string& path, int error);
  bool PatchPalette(std::uint32_t farTileCount);
  void ReportTextures(std::uint32_t farTileCount);
  bool Commit();

  const BuildSettings& settings_;
  BuildServices& services_;
  TextureReport& report_;
  terrain::PostLayout layout_;
  terrain::LevelReader level2_;
  ThumbnailSource thumbnails_;
  BuildOutputs outputs_;
  std::map<std::string, std::string> temporaries_;  // target -> the file written instead
  bool patchPalette_ = false;
  // Boxes of the passes name each temporary by its target.
  TargetNamedMessages named_;
  BuildServices namedServices_;
  int blocks2_ = 0;
  // With more than one thread, blocks are encoded by the workers (also those that turn
  // out to be shared) and the files are written while the next blocks are stored; with
  // one, only new blocks are encoded and writes wait for nothing.
  bool parallel_ = platform::RequestedThreads() != 1;
};

void Generator::ReportFile(std::string_view prefix, const std::string& path, int error) {
  platform::LastErrorReport(error).Show(named_, services_.ProgramName(), prefix, path);
}

bool Generator::OpenLevel2() {
  const std::string path = LevelFile(settings_.theaterDir, 2);
  if (!level2_.Open(path, platform::MapMode::ReadOnly)) return services_.FailAndQuit(kCantReadLevel2);
  level2_.SetLayout(layout_);
  // Every block is checked once here, so that no pass reads past the file.
  if (auto bad = level2_.FirstBadBlock()) {
    services_.Notify(platform::FormatText(kBadLevelBlock, {std::to_string(*bad), path}));
    return services_.FailAndQuit(kCantReadLevel2);
  }
  blocks2_ = level2_.BlocksPerSide();
  return true;
}

// Every output of the requested passes gets its temporary before anything is written, so
// that one that cannot be replaced stops the build while the theater is untouched.
bool Generator::RegisterOutputs() {
  const std::string& dir = settings_.theaterDir;
  const std::string palette = TextureFile(dir, "farTiles.pal");
  std::vector<std::string> everyOutput, targets;
  for (int level : {1, 0, 3, 4, 5}) {
    const bool built = level <= 1 ? !settings_.level3Only : !settings_.levels01Only;
    if (level == 3) {
      everyOutput.push_back(TextureFile(dir, "farTiles.raw"));
      if (built) targets.push_back(everyOutput.back());
    }
    for (const std::string& file : {LevelFile(dir, level), terrain::OffsetPathFor(LevelFile(dir, level))}) {
      everyOutput.push_back(file);
      if (built) targets.push_back(file);
    }
  }
  everyOutput.push_back(palette);
  // Only an existing palette is patched; the builder never makes one. It goes last, so
  // that its far-tile count never names tiles that are not in place.
  std::error_code error;
  patchPalette_ = !settings_.levels01Only && std::filesystem::exists(platform::FsPath(palette), error);
  if (patchPalette_) targets.push_back(palette);
  // What runs killed outright left behind goes, also beside outputs this run leaves alone.
  for (const std::string& file : everyOutput) {
    std::string resolved;
    if (platform::ResolveReplacementTarget(file, resolved)) platform::RemoveStaleTemporaries(resolved);
  }
  for (const std::string& target : targets) {
    std::string temporary = outputs_.Add(target);
    if (temporary.empty()) {
      if (errno == EINVAL) {
        services_.Notify(platform::FormatText(kNotAPlainFile, {target}));
      } else {
        ReportFile(kCantCreateFile, target, errno);
      }
      return false;
    }
    temporaries_[target] = std::move(temporary);
  }
  // A level's writer and reader find its offset file by the level file's name.
  for (const auto& [target, temporary] : temporaries_) {
    const std::string offsets = terrain::OffsetPathFor(target);
    if (offsets == target || temporaries_.count(offsets) == 0) continue;
    if (terrain::OffsetPathFor(temporary) != temporaries_[offsets]) {
      services_.Notify(platform::FormatText(kLevelPairApart, {offsets}));
      return false;
    }
  }
  return true;
}

bool Generator::OpenWriter(terrain::LevelWriter& writer, const std::string& path) {
  if (writer.Open(path)) return true;
  ReportFile(kCantCreateFile, writer.FailedPath(), errno);
  return false;
}

// Writes one block, whose normals are already those of its position; `digest` is that of
// the block as made, before its normals. A block stored before at an earlier position
// gets this position's normals once the level is complete.
bool Generator::Store(terrain::LevelWriter& writer, const terrain::BlockImage& image, const std::uint8_t* stored,
                      const terrain::BlockDigest& digest, bool levelGround, const std::string& path,
                      NormalPatches& patches) {
  // Offsets are 32-bit: a level that outgrows them cannot be stored, not even partly right.
  const auto blockBytes = static_cast<std::uint32_t>(terrain::BlockBytes(layout_));
  const std::uint32_t before = writer.RunningOffset();
  if (before > std::numeric_limits<std::uint32_t>::max() - blockBytes && !writer.Table().Find(digest)) {
    services_.Notify(platform::FormatText(kLevelTooLarge, {path}));
    return false;
  }
  const bool put = stored ? writer.PutEncodedBlock(stored, digest, layout_) : writer.PutDigestedBlock(image, digest, layout_);
  if (!put) {
    ReportFile(kCantWriteFile, writer.FailedPath(), errno);
    return false;
  }
  if (writer.RunningOffset() != before) {
    patches.SetLevelGround(before / blockBytes, levelGround);
    return true;
  }
  const std::uint32_t offset = *writer.Table().Find(digest);
  const std::size_t ordinal = offset / blockBytes;
  if (levelGround && patches.LevelGround(ordinal)) return true;  // the same normals already
  patches.Record(offset, image);
  patches.SetLevelGround(ordinal, levelGround);
  return true;
}

const std::uint8_t* Generator::StoredForm(std::vector<terrain::BlockImage>& images, std::vector<std::uint8_t>& stored,
                                          std::size_t i) const {
  if (layout_ == terrain::PostLayout::Nine) return images[i].data();
  if (stored.size() < (i + 1) * terrain::BlockBytes(layout_)) return nullptr;  // encoded when stored
  return stored.data() + i * terrain::BlockBytes(layout_);
}

// Fills the stored form of block `i` (blocks are encoded on the workers, not by the writer).
void Generator::Encode(std::vector<terrain::BlockImage>& images, std::vector<std::uint8_t>& stored, std::size_t i) const {
  if (layout_ == terrain::PostLayout::Nine) return;
  if (stored.size() < images.size() * terrain::BlockBytes(layout_)) return;
  terrain::EncodeBlock(images[i], layout_, stored.data() + i * terrain::BlockBytes(layout_));
}

// Closes the level and gives it its final normals, under the normals pass's title.
bool Generator::FinishLevel(const LevelPass& pass, int blocksPerSide, terrain::LevelWriter& writer,
                            const std::string& path, const NormalPatches& patches) {
  if (!writer.Close()) {
    ReportFile(kCantWriteFile, writer.FailedPath(), errno);
    return false;
  }
  services_.BeginProgress(pass.normalsTitle, blocksPerSide);
  // A level of no blocks is an empty file: no posts, nothing to map.
  if (blocksPerSide == 0) return true;
  if (patches.Overflowed()) {
    if (!NormalPass(path, layout_, namedServices_)) return false;
  } else {
    if (!patches.Apply(path, layout_)) {
      ReportFile(kCantWriteFile, path, errno);
      return false;
    }
    for (int row = 0; row < blocksPerSide; ++row) services_.StepProgress();
  }
  // The level is whole: it goes to the disk while the next passes run, not at the end.
  outputs_.StartSync(path);
  outputs_.StartSync(terrain::OffsetPathFor(path));
  return true;
}

struct RefineBand {
  std::vector<terrain::BlockImage> images;
  std::vector<terrain::BlockDigest> digests;
  std::vector<std::uint8_t> levelGround;  // per block: every normal that of level ground
  std::vector<std::uint8_t> stored;  // 7-byte layout: the blocks as written
  Halo halo;
};

bool Generator::RefinePass(const LevelPass& pass) {
  const int f = pass.factor;
  const int n = f * blocks2_;
  const std::string path = LevelFile(settings_.theaterDir, pass.level);
  const std::string file = Temporary(path);
  terrain::LevelWriter writer;
  writer.SetBackgroundWrites(parallel_);
  if (!OpenWriter(writer, file)) return false;
  services_.BeginProgress(pass.generateTitle, n);
  const NormalTable table(n * terrain::kBlockSide);
  NormalPatches patches(settings_.tuning.normalPatchBlocks);

  auto compute = [&](RefineBand& band, int first, int last) {
    const std::size_t count = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(n);
    const std::size_t base = static_cast<std::size_t>(first) * static_cast<std::size_t>(n);
    band.images.resize(count);
    band.digests.resize(count);
    band.levelGround.resize(count);
    band.stored.resize(parallel_ && layout_ == terrain::PostLayout::Seven ? count * terrain::BlockBytes(layout_) : 0);
    platform::ParallelFor(count, 8, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i != to; ++i) {
        const std::size_t b = base + i;
        RefineBlock(static_cast<int>(b % static_cast<std::size_t>(n)), static_cast<int>(b / static_cast<std::size_t>(n)), f,
                    level2_, band.images[i]);
        band.digests[i] = CachedDigest(band.images[i]);
      }
    });
    FillHalo(band.halo, n, first, last, [&](int bx, int by, int row, std::int32_t* out) {
      RefinedElevationRow(bx, by, f, level2_, row, out);
    });
    // Only normal bytes are written here and only elevations read, so blocks may read
    // their neighbours while those get their normals.
    platform::ParallelFor(count, 8, [&](std::size_t from, std::size_t to) {
      ElevationWindow window;
      for (std::size_t i = from; i != to; ++i) {
        const int bx = static_cast<int>((base + i) % static_cast<std::size_t>(n));
        const int by = static_cast<int>((base + i) / static_cast<std::size_t>(n));
        BandWindow(band.images, band.halo, n, first, last, bx, by, window);
        band.levelGround[i] = WindowNormals(window, bx, by, table, band.images[i]);
        Encode(band.images, band.stored, i);
      }
    });
  };
  auto commit = [&](RefineBand& band, int first, int last) {
    std::size_t i = 0;
    for (int row = first; row < last; ++row) {
      for (int column = 0; column < n; ++column, ++i) {
        if (services_.CancelRequested()) return false;
        if (!Store(writer, band.images[i], StoredForm(band.images, band.stored, i), band.digests[i],
                   band.levelGround[i] != 0, path, patches))
          return false;
      }
      services_.StepProgress();
    }
    return true;
  };
  const std::size_t perBlock = sizeof(terrain::BlockImage) + sizeof(terrain::BlockDigest);
  if (!RunBands<RefineBand>(n, BandRows(settings_.tuning.bandBytes, n, perBlock), compute, commit)) return false;
  return FinishLevel(pass, n, writer, file, patches);
}

struct CoarseBand {
  std::vector<terrain::BlockImage> images;
  std::vector<std::uint32_t> keys;
  std::vector<std::uint64_t> hashes;
  std::vector<terrain::BlockDigest> digests;
  std::vector<std::uint8_t> levelGround;
  std::vector<std::uint8_t> stored;
  Halo halo;
};

bool Generator::CoarsenPass(const LevelPass& pass, FarTileWriter& farTiles) {
  const int f = pass.factor;
  const int n = blocks2_ / f;
  const bool stepPerBlock = pass.level != 3;
  const std::size_t keyIds = CoarseKeyIds(f);
  const std::string path = LevelFile(settings_.theaterDir, pass.level);
  const std::string file = Temporary(path);
  terrain::LevelWriter writer;
  writer.SetBackgroundWrites(parallel_);
  if (!OpenWriter(writer, file)) return false;
  services_.BeginProgress(pass.generateTitle, stepPerBlock ? n * n : n);
  const NormalTable table(n * terrain::kBlockSide);
  NormalPatches patches(settings_.tuning.normalPatchBlocks);

  auto compute = [&](CoarseBand& band, int first, int last) {
    const std::size_t count = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(n);
    const std::size_t base = static_cast<std::size_t>(first) * static_cast<std::size_t>(n);
    band.images.resize(count);
    band.keys.resize(count * keyIds);
    band.hashes.resize(count * terrain::kPostsPerBlock);
    platform::ParallelFor(count, 4, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i != to; ++i) {
        const std::size_t b = base + i;
        CollectCoarseBlock(static_cast<int>(b % static_cast<std::size_t>(n)), static_cast<int>(b / static_cast<std::size_t>(n)), f,
                           level2_, band.images[i], std::span(band.keys).subspan(i * keyIds, keyIds),
                           std::span(band.hashes).subspan(i * terrain::kPostsPerBlock, terrain::kPostsPerBlock));
      }
    });
    FillHalo(band.halo, n, first, last, [&](int bx, int by, int row, std::int32_t* out) {
      for (int c = 0; c < terrain::kBlockSide; ++c) {
        terrain::TerrainPost post;
        const bool inside = level2_.ReadPost(f * (terrain::kBlockSide * bx + c), f * (terrain::kBlockSide * by + row), post);
        out[c] = inside ? static_cast<std::uint16_t>(post.elevation) : 0;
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
        services_.SetCounterText(platform::ProgressField::SecondCounter,
                                 platform::FormatText(kFarTileCounter, {std::to_string(farTiles.Count())}));
        if (stepPerBlock) services_.StepProgress();
      }
      if (!cancelled && !stepPerBlock) services_.StepProgress();
    }
    // The digest is that of the block as made; its normals follow. A block's normals read
    // only its neighbours' elevations, which the far tiles leave alone.
    band.digests.resize(done);
    band.levelGround.resize(done);
    band.stored.resize(parallel_ && layout_ == terrain::PostLayout::Seven ? band.images.size() * terrain::BlockBytes(layout_) : 0);
    const std::size_t base = static_cast<std::size_t>(first) * static_cast<std::size_t>(n);
    platform::ParallelFor(done, [&](std::size_t from, std::size_t to) {
      ElevationWindow window;
      for (std::size_t i = from; i != to; ++i) {
        band.digests[i] = terrain::DigestBlock(band.images[i]);
        const int bx = static_cast<int>((base + i) % static_cast<std::size_t>(n));
        const int by = static_cast<int>((base + i) / static_cast<std::size_t>(n));
        BandWindow(band.images, band.halo, n, first, last, bx, by, window);
        band.levelGround[i] = WindowNormals(window, bx, by, table, band.images[i]);
        Encode(band.images, band.stored, i);
      }
    });
    for (std::size_t i = 0; i < done; ++i)
      if (!Store(writer, band.images[i], StoredForm(band.images, band.stored, i), band.digests[i],
                 band.levelGround[i] != 0, path, patches))
        return false;
    if (!farTiles.Flush()) {
      ReportFile(kCantWriteFile, TextureFile(settings_.theaterDir, "farTiles.raw"), errno);
      return false;
    }
    return !cancelled;
  };
  const std::size_t perBlock = sizeof(terrain::BlockImage) + sizeof(terrain::BlockDigest) +
                               keyIds * sizeof(std::uint32_t) + terrain::kPostsPerBlock * sizeof(std::uint64_t);
  if (!RunBands<CoarseBand>(n, BandRows(settings_.tuning.bandBytes, n, perBlock), compute, commit)) return false;
  return FinishLevel(pass, n, writer, file, patches);
}

// The palette's copy gets the count at byte 1024, followed by a zero word; a palette too
// short for them grows with zeros up to their end.
bool Generator::PatchPalette(std::uint32_t farTileCount) {
  const std::string path = TextureFile(settings_.theaterDir, "farTiles.pal");
  std::vector<std::uint8_t> bytes;
  {
    platform::File palette;
    if (!palette.OpenRead(path) || !palette.ReadToEnd(bytes)) {
      ReportFile(kCantReadFile, path, errno);
      return false;
    }
  }
  if (bytes.size() < kPaletteBytes + 8) {
    report_.palette = PaletteFinding::Short;
    report_.paletteBytes = bytes.size();
    report_.patchedBytes = kPaletteBytes + 8;
    bytes.resize(kPaletteBytes + 8, 0);
  }
  terrain::WriteU32LE(bytes.data() + kPaletteBytes, farTileCount);
  terrain::WriteU32LE(bytes.data() + kPaletteBytes + 4, 0);
  platform::OutputFile copy;
  if (!copy.Create(Temporary(path))) {
    ReportFile(kCantCreateFile, path, errno);
    return false;
  }
  bool written = copy.Write(bytes.data(), bytes.size());
  int error = errno;
  // The copy is buffered: a full disk may only show when the file is closed.
  if (!copy.Close() && written) {
    written = false;
    error = errno;
  }
  if (!written) ReportFile(kCantWriteFile, path, error);
  return written;
}

// What the far-tile passes met: the ids without a thumbnail (their squares are all
// zeros) and whether the palette can take the count.
void Generator::ReportTextures(std::uint32_t farTileCount) {
  auto sorted = [](std::vector<std::uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  report_.unreadThumbnails = sorted(thumbnails_.UnreadIds());
  report_.unknownTextures = sorted(thumbnails_.UnknownIds());
  report_.palettePath = TextureFile(settings_.theaterDir, "farTiles.pal");
  report_.palette = patchPalette_ ? PaletteFinding::Patched : PaletteFinding::Missing;
  report_.farTileCount = farTileCount;
}

bool Generator::Commit() {
  // A stop asked for while the last pass ended still leaves the theater as it was.
  if (services_.CancelRequested()) return false;
  if (outputs_.Commit()) return true;
  ReportFile(kCantWriteFile, outputs_.FailedPath(), errno);
  return false;
}

int Generator::Run() {
  if (services_.CancelRequested()) return 0;
  if (!OpenLevel2()) return 0;
  if (!RegisterOutputs()) return 0;
  if (!settings_.level3Only)
    for (const LevelPass& pass : kRefinePasses)
      if (!RefinePass(pass)) return 0;
  if (settings_.levels01Only) return Commit() ? 1 : 0;

  const std::string rawPath = TextureFile(settings_.theaterDir, "farTiles.raw");
  FarTileWriter farTiles(thumbnails_, settings_.layout);
  farTiles.SetBackgroundWrites(parallel_);
  if (!farTiles.Create(Temporary(rawPath))) {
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
  ReportTextures(farTiles.Count());
  if (patchPalette_ && !PatchPalette(farTiles.Count())) return 0;
  services_.SetFarTileCount(farTiles.Count());
  return Commit() ? 1 : 0;
}

}  // namespace

int GenerateLevels(const BuildSettings& settings, TextureCatalogue& catalogue, TextureArchive& archive,
                   BuildServices& services, TextureReport* report) {
  platform::ThreadLimit limit(1);  // a core for the writing threads, which carry the longest chain
  TextureReport unused;
  TextureReport& kept = report != nullptr ? *report : unused;
  kept = {};
  Generator generator(settings, catalogue, archive, services, kept);
  return generator.Run();
}

}  // namespace builder
