#include "elevtool/job_engine.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "elevtool/bmp_import.h"
#include "elevtool/ded_import.h"
#include "elevtool/dem_import.h"
#include "elevtool/elevation_file.h"
#include "elevtool/elevation_replace.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/level_io.h"
#include "elevtool/normals.h"
#include "platform/file_replacement.h"
#include "platform/last_error_report.h"
#include "terrain/level_geometry.h"
#include "terrain/level_paths.h"

namespace elevtool {

namespace {

/// How long the synchronous driver waits at a time before it looks for a cancel again.
constexpr std::chrono::milliseconds kDriverWait{50};

/// Levels larger than this many blocks per side are beyond any theater; header sizes that
/// would give one are refused before anything is sized from them.
constexpr std::int64_t kMaxLevelBlocks = 1 << 22;

std::string Fill(std::string_view format, long long value) {
  return platform::FormatText(format, {std::to_string(value)});
}

int ClampRange(long long range) { return static_cast<int>(std::clamp<long long>(range, 0, INT_MAX)); }

bool ValidLevel(int level) { return level >= kFirstLevel && level <= kLastLevel; }

}  // namespace

// ---- The steps the queue drives -------------------------------------------------------

struct JobEngine::WorkerTask {
  LevelMatrix matrix;
  LevelImage image;  // the level's bytes as its load read them
  LevelFiles files;  // paths set, closed
  LevelShape shape;
  int level = 0;
  bool laterEdition = false;
  // What decides the next command.
  bool elevationJob = false;
  bool multiLevel = false;
  bool replaceMode = false;
  bool updateMode = false;
};

struct JobEngine::WorkerOutcome {
  LevelMatrix matrix;  // handed back unless the save released it
  bool advanceLevel = false;
};

JobEngine::JobEngine(RunSettings& settings, DiscoveredTheater& theater, const JobServices& services,
                     JobOptions options)
    : settings_(settings),
      theater_(theater),
      services_(services),
      options_(std::move(options)),
      outputs_(options_.outputs != nullptr ? *options_.outputs : ownOutputs_),
      queue_(*this, services.progress, services.messages) {}

JobEngine::~JobEngine() { queue_.Shutdown(); }

void JobEngine::Cancel() {
  cancelled_ = true;
  Abort();
}

void JobEngine::Run(Command command) {
  switch (command) {
    case Command::JobNormals:
      if (!WorkerRunning() && !cancelled_) StartJob(&JobEngine::JobNormals);
      return;
    case Command::JobUpdate:
      if (!WorkerRunning() && !cancelled_) StartJob(&JobEngine::JobUpdate);
      return;
    case Command::JobElevation:
      if (!WorkerRunning() && !cancelled_) StartJob(&JobEngine::JobElevation);
      return;
    case Command::CmdFinish:
      return;  // the queue's own step
    case Command::CmdOpenLevel:
      OpenLevel(files_, false);
      return;
    case Command::CmdReopenLevel:
      OpenLevel(files_, true);
      return;
  }
}

// ---- Start, finish, opening -----------------------------------------------------------

void JobEngine::Start() {
  // The per-level tables hold levels 0 to 5 only.
  std::optional<int> bad;
  if (!ValidLevel(settings_.currentLevel))
    bad = settings_.currentLevel;
  else if (settings_.multiLevel && !ValidLevel(settings_.lastLevel))
    bad = -settings_.lastLevel;
  if (bad) {
    texts::ShowBox(services_.messages, texts::kLevelOutOfRange, {std::to_string(*bad)});
    outcome_.Fail(settings_.currentLevel);
    queue_.End();
    return;
  }
  // Inputs that do not fit together end the run before any job, every level untouched.
  if (!CheckInputs()) {
    outcome_.Fail(settings_.currentLevel);
    queue_.End();
    return;
  }
  Post(settings_.elevationMode ? Command::JobElevation
       : settings_.updateMode  ? Command::JobUpdate
                               : Command::JobNormals);
}

void JobEngine::Finish() {
  // The queue runs it only once no worker holds the matrices.
  files_.Close();
  replacedFiles_.Wait();
  grid_.Release();
  coverage_ = CoverageSet{};
  levelMatrix_.Release();
  levelImage_.Release();
  replacementMatrix_.Release();
  if (settings_.elevationMode && settings_.multiLevel && !cancelled_) {
    ++settings_.currentLevel;
    if (settings_.currentLevel <= settings_.lastLevel) {
      theater_.geometry.levelBlocks = theater_.geometry.level2Blocks;
      theater_.geometry.levelPosts = theater_.geometry.level2Posts;
      Post(Command::JobElevation);
      return;
    }
    settings_.multiLevel = false;
  }
  dedCache_.reset();
  queue_.End();
}

void JobEngine::FailJob() {
  outcome_.Fail(settings_.currentLevel);
  queue_.RequestStop();
  PostFinish();
}

bool JobEngine::OpenLevel(LevelFiles& files, bool reopen) {
  if (!files.level.Open(files.levelPath)) {
    texts::ShowBox(services_.messages, reopen ? texts::kReopenL2 : texts::kOpenL2, {files.levelPath});
    FailJob();
    return false;
  }
  if (!files.offsets.Open(files.offsetPath)) {
    texts::ShowBox(services_.messages, texts::kOpenO2, {files.offsetPath});
    FailJob();
    return false;
  }
  return true;
}

// ---- Pieces the jobs share ------------------------------------------------------------

void JobEngine::Stage(platform::Progress& progress, std::string_view titleFormat, int level, long long range) {
  progress.Begin(Fill(titleFormat, level), ClampRange(range));
  progress.SetText(platform::ProgressField::Counter, "0");
  progress.SetPosition(0);
}

std::int32_t JobEngine::LevelBlocks(int level, const std::array<double, 6>& factors) const {
  auto blocks = static_cast<std::int64_t>(theater_.geometry.level2Blocks * factors[static_cast<std::size_t>(level)]);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(blocks, 0, kMaxLevelBlocks));
}

void JobEngine::SetLevelSizes(int level) {
  const std::int32_t blocks = LevelBlocks(level, sizeFactors_);
  theater_.geometry.levelBlocks = blocks;
  theater_.geometry.levelPosts = static_cast<std::int32_t>(blocks * kPostsPerBlock);
}

bool JobEngine::LoadMap(platform::Messages& messages) {
  TheaterMapInfo info;
  info.originLongitude = settings_.originLongitude;
  info.originLatitude = settings_.originLatitude;
  std::string path = terrain::MapPath(theater_.theaterDir);
  ReadTheaterMap(path, info, messages);
  if (!info.opened) {
    texts::ShowBox(messages, texts::kHeaderOpen, {path});
    return false;
  }
  if (!info.tableRead) return false;  // its box was shown
  map_ = info;
  layout_ = info.Layout();
  return true;
}

/// The header tells the post layout of the level files; a header that cannot be read
/// ends the run, so that no level is written in a layout it does not have.
bool JobEngine::ReadMapForLayout(platform::Messages& messages) {
  if (LoadMap(messages)) return true;
  FailJob();
  return false;
}

std::vector<std::string> JobEngine::LevelsOfTheRun() const {
  std::vector<std::string> levels;
  const int first = settings_.currentLevel;
  const int last = settings_.replaceMode      ? first
                   : settings_.elevationMode ? (settings_.multiLevel ? settings_.lastLevel : first)
                                              : kLastLevel;
  for (int n = first; n <= last; ++n) levels.push_back(terrain::LevelPath(theater_.theaterDir, n));
  return levels;
}

std::optional<std::int32_t> JobEngine::RunLevelBlocks(int level) const {
  // The elevation jobs, and the Update job at level 0, size the levels by the header's
  // table; the others by the usual factors. A table that cannot size them is the job's
  // to refuse.
  if (settings_.elevationMode || (settings_.updateMode && level == 0)) {
    const std::optional<std::array<double, 6>> factors = HeaderSizeFactors();
    if (!factors) return std::nullopt;
    return LevelBlocks(level, *factors);
  }
  return LevelBlocks(level, kLevelSizeFactors);
}

bool JobEngine::CheckInputs() {
  // What the run may replace: temporaries that runs killed outright left beside them go.
  std::vector<std::string> levels = LevelsOfTheRun();
  LevelFiles user;
  if (settings_.replaceMode) SetUserLevelPaths(user, settings_.userFile, settings_.currentLevel);
  std::vector<std::string> targets = settings_.replaceMode ? std::vector<std::string>{user.levelPath} : levels;
  if (settings_.elevationMode && settings_.saveElevations) targets.push_back(settings_.userFile);
  for (const std::string& target : targets) {
    std::string resolved;
    if (platform::ResolveReplacementTarget(target, resolved)) platform::RemoveStaleTemporaries(resolved);
  }

  if (!LoadMap(services_.messages)) return false;
  const std::string mapPath = terrain::MapPath(theater_.theaterDir);
  if (settings_.replaceMode) levels.push_back(user.levelPath);
  // Every pair the run reads or writes, in the layout the header gives. A pair the job
  // cannot open is left to the job, which says so when it comes to it.
  std::vector<terrain::LevelGeometry> found;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    // levels holds the run's levels from the current one on; Replace adds the user's pair.
    const int n = settings_.replaceMode ? settings_.currentLevel : settings_.currentLevel + static_cast<int>(i);
    auto opens = [](const std::string& path) {
      std::optional<TerrainFile::Stamp> stamp = StampOfPath(path);
      return stamp && stamp->size > 0;
    };
    if (!opens(level) || !opens(terrain::OffsetPathFor(level))) {
      found.emplace_back();
      continue;
    }
    found.push_back(terrain::CheckLevelGeometry(level, layout_));
    if (!found.back().Ok()) {
      texts::ShowBox(services_.messages, texts::kLevelGeometry,
                     {terrain::DescribeGeometryError(found.back(), level, layout_, mapPath)});
      return false;
    }
    // A whole table of another size would be read as one of the size the job takes. (The
    // user's pair of a Replace is held to the theater's level below.)
    const bool usersPair = settings_.replaceMode && i == 1;
    const std::optional<std::int32_t> expected = usersPair ? std::nullopt : RunLevelBlocks(n);
    if (expected && found.back().blocksPerSide != *expected) {
      const std::string has = std::to_string(found.back().blocksPerSide), wanted = std::to_string(*expected);
      texts::ShowBox(services_.messages, texts::kLevelGeometry,
                     {platform::FormatText(texts::kLevelBlocksMismatch, {terrain::OffsetPathFor(level), has, has,
                                                                      std::to_string(n), wanted, wanted})});
      return false;
    }
  }
  // Replace: the user's pair takes the theater's level as it stands, post for post.
  if (settings_.replaceMode && found[0].blocksPerSide > 0 && found[1].blocksPerSide > 0 &&
      found[0].blocksPerSide != found[1].blocksPerSide) {
    texts::ShowBox(services_.messages, texts::kReplaceMismatch,
                   {user.levelPath, std::to_string(found[1].blocksPerSide), std::to_string(settings_.currentLevel),
                    levels[0], std::to_string(found[0].blocksPerSide)});
    return false;
  }
  return true;
}

/// As ReadMapForLayout, and the header's origin and level sizes become the run's.
bool JobEngine::ReadMapForSizes(platform::Messages& messages) {
  if (!ReadMapForLayout(messages)) return false;
  settings_.originLongitude = map_.originLongitude;
  settings_.originLatitude = map_.originLatitude;
  const std::optional<std::array<double, 6>> factors = HeaderSizeFactors();
  if (!factors) {
    sizeFactors_ = kLevelSizeFactors;
    texts::ShowBoxAboutFile(messages, texts::kHeaderLevelSize, terrain::MapPath(theater_.theaterDir));
    FailJob();
    return false;
  }
  sizeFactors_ = *factors;
  return true;
}

std::optional<std::array<double, 6>> JobEngine::HeaderSizeFactors() const {
  const double level2 = map_.levelSizeFirst[2];
  if (!(level2 > 0)) return std::nullopt;
  std::array<double, 6> factors{};
  for (std::size_t i = 0; i < factors.size(); ++i) {
    factors[i] = map_.levelSizeFirst[i] / level2;
    if (!(factors[i] >= 0 && factors[i] * theater_.geometry.level2Blocks <= static_cast<double>(kMaxLevelBlocks)))
      return std::nullopt;
  }
  return factors;
}

bool JobEngine::CheckLevel2Size(platform::Messages& messages) {
  std::string path = terrain::OffsetPath(theater_.theaterDir, 2);
  TerrainFile offsets;
  if (!offsets.Open(path)) {
    texts::ShowBox(messages, texts::kOpenO2, {path});
    FailJob();
    return false;
  }
  const std::int64_t blocks = terrain::ShapeOfOffsetTable(offsets.Size()).blocksPerSide;
  offsets.Close();
  if (blocks != theater_.geometry.levelBlocks) {
    texts::ShowBoxAboutFile(messages, texts::kSectionMismatch, path,
                   {std::to_string(theater_.geometry.levelBlocks), std::to_string(blocks)});
    FailJob();
    return false;
  }
  return true;
}

/// Loads the open level pair into `target` and closes it; the matrix the worker will
/// write keeps the bytes read for its save. False when the job ends here.
bool JobEngine::LoadInto(LevelMatrix& target, const JobServices& io) {
  const int blocks = theater_.geometry.levelBlocks;
  LevelShape shape{blocks, blocks, layout_};
  levelImage_.Release();
  const bool keepImage = &target == &levelMatrix_;
  LevelIoResult result =
      LoadLevel(files_, shape, target, io.progress, io.messages, keepImage ? &levelImage_ : nullptr);
  // The image holds the file's bytes from here on: the memory its cached pages take serves
  // the matrix and the file that replaces it instead.
  if (result == LevelIoResult::Done && keepImage) files_.level.DropCachedPages();
  files_.Close();
  if (result == LevelIoResult::Done) {
    io.progress.Complete();
    return true;
  }
  if (result == LevelIoResult::Failed) {
    outcome_.Fail(settings_.currentLevel);
    queue_.RequestStop();
  }
  PostFinish();  // joins the abort's finish step when that stopped the load
  return false;
}

// ---- The jobs ---------------------------------------------------------------------------

WorkerResult JobEngine::JobNormals(const JobServices& io) {
  const int n = settings_.currentLevel;
  elevationJob_ = false;
  sizeFactors_ = kLevelSizeFactors;
  SetLevelSizes(n);
  skipTextureId_ = kSkipTextureIds[static_cast<std::size_t>(n)];
  const long long blocks2 = static_cast<long long>(theater_.geometry.levelBlocks) * theater_.geometry.levelBlocks;
  if (!ReadMapForLayout(io.messages)) return {};
  SetTheaterLevelPaths(files_, theater_.theaterDir, n);
  if (!SendOpenLevel()) return {};
  Stage(io.progress, texts::kStageBuildMatrix, n, blocks2);
  if (!LoadInto(settings_.replaceMode ? replacementMatrix_ : levelMatrix_, io)) return {};

  if (settings_.replaceMode) {
    io.progress.SetText(platform::ProgressField::Description,
                        platform::FormatText(texts::kDescribeReplace, {std::to_string(n), std::to_string(n)}));
    SetUserLevelPaths(files_, settings_.userFile, n);
    if (!SendOpenLevel()) return {};
    Stage(io.progress, texts::kStageBuildMatrix, n, blocks2);
    if (!LoadInto(levelMatrix_, io)) return {};
    CopyReplacementElevations(levelMatrix_, replacementMatrix_, kPostsPerBlock * theater_.geometry.levelBlocks,
                              io.progress);
    replacementMatrix_.Release();
  }
  const long long posts = theater_.geometry.levelPosts;
  Stage(io.progress, texts::kStageNormals, n, posts * posts);
  return NormalsAndSave(io);
}

WorkerResult JobEngine::JobUpdate(const JobServices& io) {
  const int n = settings_.currentLevel;
  io.progress.SetText(platform::ProgressField::Description, texts::kDescribeUpdate);
  elevationJob_ = false;
  skipTextureId_ = kSkipTextureIds[static_cast<std::size_t>(n)];
  sizeFactors_ = kLevelSizeFactors;
  if (n == 0) {
    if (!ReadMapForSizes(io.messages)) return {};
    if (!CheckLevel2Size(io.messages)) return {};
    extent_ = ComputeTheaterExtent(map_.feet, settings_.originLatitude, settings_.originLongitude);
  }
  SetLevelSizes(n);
  const long long posts = theater_.geometry.levelPosts;
  if (n == 0) {
    Stage(io.progress, texts::kStageBuildSaved, 0, posts * posts);
    const auto side = static_cast<float>(posts);
    coverage_ = CoverageSet::Single(extent_.Box(), side, side);
    ElevationFileRead read = ReadElevationFile(settings_.userFile, static_cast<std::int32_t>(posts),
                                               static_cast<std::int32_t>(posts), grid_, io.progress);
    switch (read.status) {
      case ElevationFileStatus::Read:
        if (!read.longerThanGrid) {
          io.progress.Complete();
          break;
        }
        // Saved for a theater of another size: its values would land on the wrong posts.
        texts::ShowBox(io.messages, texts::kSavedFileLong, {settings_.userFile, std::to_string(posts * posts)});
        FailJob();
        return {};
      case ElevationFileStatus::CannotOpen:
        texts::ShowBox(io.messages, texts::kSavedFileOpen, {settings_.userFile});
        FailJob();
        return {};
      case ElevationFileStatus::Truncated:
        texts::ShowBox(io.messages, texts::kSavedFileShort,
                       {settings_.userFile, std::to_string(read.cellsRead), std::to_string(posts * posts)});
        FailJob();
        return {};
      case ElevationFileStatus::NoMemory:
        texts::ShowBox(io.messages, texts::kOutOfMemory, {settings_.userFile});
        FailJob();
        return {};
      case ElevationFileStatus::Stopped:
        PostFinish();
        return {};
    }
  } else if (grid_.Empty() && posts > 0) {
    PostFinish();  // the saved grid went with an earlier finish step
    return {};
  }
  // Levels 1 to 5 keep the layout and extent that level 0 read from the header.
  std::optional<bool> replaced = LoadAndReplace(n, io);
  if (!replaced) return {};
  if (!*replaced) {
    PostFinish();
    return {};
  }
  Stage(io.progress, texts::kStageNormals, n, posts * posts);
  return NormalsAndSave(io);
}

std::optional<bool> JobEngine::LoadAndReplace(int n, const JobServices& io) {
  const long long posts = theater_.geometry.levelPosts;
  const long long blocks = theater_.geometry.levelBlocks;
  SetTheaterLevelPaths(files_, theater_.theaterDir, n);
  if (!SendOpenLevel()) return std::nullopt;
  Stage(io.progress, texts::kStageBuildMatrix, n, blocks * blocks);
  if (!LoadInto(levelMatrix_, io)) return std::nullopt;
  Stage(io.progress, texts::kStageReplace, n, posts * posts);
  ReplaceInputs inputs{&grid_, &coverage_, extent_, skipTextureId_, settings_.minElevation,
                       settings_.updateMode || grid_.feet};
  const bool replaced = ReplaceElevations(levelMatrix_, inputs, io.progress);
  if (replaced) io.progress.Complete();
  return replaced;
}

WorkerResult JobEngine::JobElevation(const JobServices& io) {
  const int n = settings_.currentLevel;
  elevationJob_ = true;
  skipTextureId_ = kSkipTextureIds[static_cast<std::size_t>(n)];
  io.progress.SetText(platform::ProgressField::Description,
                      settings_.saveElevations ? texts::kDescribeElevSave : texts::kDescribeElev);
  sizeFactors_ = kLevelSizeFactors;
  if (!ReadMapForSizes(io.messages)) return {};
  if (!CheckLevel2Size(io.messages)) return {};
  SetLevelSizes(n);
  if (theater_.koreaTheater) {
    extent_ = KoreaTheaterExtent(settings_.originLatitude, settings_.originLongitude);
  } else {
    extent_ = ComputeTheaterExtent(map_.feet, settings_.originLatitude, settings_.originLongitude);
  }
  const long long posts = theater_.geometry.levelPosts;

  ImportServices imports{io.messages, io.progress};
  ImportResult built = ImportResult::Built;
  bool imported = true;  // a grid kept from the level before has no stage of its own
  std::optional<TerrainFile::Stamp> dedStamp;
  if (settings_.bmpInput) {
    built = ImportBmp(settings_.mapFile, settings_.maxElevation, extent_.Box(), n, theater_.geometry.levelPosts,
                      options_.previewPath, imports, coverage_, grid_);
  } else if (OpensAsOtherThanDed(settings_.mapFile)) {
    dedCache_.reset();
    built = ImportDem(settings_.mapFile, extent_, static_cast<std::int32_t>(posts), settings_.resampling, imports,
                      coverage_, grid_);
  } else {
    dedStamp = StampOfPath(settings_.mapFile);
    if (dedCache_ && dedStamp && dedCache_->path == settings_.mapFile && dedCache_->stamp == *dedStamp) {
      coverage_ = std::move(dedCache_->coverage);
      grid_ = std::move(dedCache_->grid);
      imported = false;
      if (!DedMeetsTheater(coverage_.extent, extent_.Box())) {
        texts::ShowBox(io.messages, texts::kDedOutside, {settings_.mapFile});
        built = ImportResult::Refused;
      } else if (!DedCoversTheater(coverage_.extent, extent_.Box())) {
        texts::ShowBoxAboutFile(io.messages, texts::kDedNoCover, settings_.mapFile);
      }
    } else {
      built = ImportDed(settings_.mapFile, extent_.Box(), imports, coverage_, grid_);
    }
    dedCache_.reset();
  }
  if (built == ImportResult::Refused) {
    FailJob();
    return {};
  }
  if (built == ImportResult::Stopped) {
    PostFinish();
    return {};
  }
  if (imported) io.progress.Complete();
  std::optional<bool> replaced = LoadAndReplace(n, io);
  if (!replaced) return {};
  if (*replaced && dedStamp && settings_.multiLevel && n < settings_.lastLevel)
    dedCache_ = DedCache{settings_.mapFile, *dedStamp, std::move(coverage_), std::move(grid_)};
  grid_.Release();
  if (!*replaced) {
    PostFinish();
    return {};
  }
  if (settings_.saveElevations && n == 0) {
    Stage(io.progress, texts::kStageSaveElevations, 0, posts * posts);
    // Written beside the file it replaces and renamed over it once whole.
    WholeFileWrite replacement(outputs_, settings_.userFile);
    ElevationFileWrite saved;
    if (!replacement.Start()) {
      saved.error = errno;
    } else {
      saved = WriteElevationFile(replacement.TemporaryPath(), levelMatrix_, io.progress);
      if (saved.stopped) {
        // Abort: the user's file stays as it was.
        settings_.multiLevel = false;
        PostFinish();
        return {};
      }
      if (saved.written && !replacement.Commit()) {
        saved.written = false;
        saved.error = errno;
      }
    }
    if (saved.written) io.progress.Complete();
    if (!saved.written) {
      outcome_.Fail(n);
      texts::ShowBox(io.messages, texts::kSavedFileWrite,
                     {settings_.userFile, platform::SystemErrorText(saved.error)});
    } else if (saved.clamped > 0)
      texts::ShowBox(io.messages, texts::kSavedFileClamped, {std::to_string(saved.clamped), settings_.userFile});
    settings_.multiLevel = false;
    PostFinish();
    return {};
  }
  Stage(io.progress, texts::kStageNormals, n, posts * posts);
  return NormalsAndSave(io);
}

// ---- The worker -----------------------------------------------------------------------

void JobEngine::StartJob(WorkerResult (JobEngine::*job)(const JobServices&)) {
  // Cleared before the worker starts: an Abort pressed from here on is seen by the job.
  queue_.ClearStop();
  queue_.StartWorker([this, job](platform::Progress& progress, platform::Messages& messages) {
    const JobServices io{messages, progress};
    return (this->*job)(io);
  });
}

bool JobEngine::SendOpenLevel() {
  bool opened = false;
  queue_.SendAndWait([&] { opened = OpenLevel(files_, false); });
  return opened;
}

WorkerResult JobEngine::NormalsAndSave(const JobServices& io) {
  WorkerTask task;
  task.matrix = std::move(levelMatrix_);
  task.image = std::move(levelImage_);
  task.files.levelPath = files_.levelPath;
  task.files.offsetPath = files_.offsetPath;
  task.shape = {theater_.geometry.levelBlocks, theater_.geometry.levelBlocks, layout_};
  task.level = settings_.currentLevel;
  task.laterEdition = settings_.laterEdition;
  task.elevationJob = elevationJob_;
  task.multiLevel = settings_.multiLevel;
  task.replaceMode = settings_.replaceMode;
  task.updateMode = settings_.updateMode;
  return RunWorker(task, io.progress, io.messages);
}

WorkerResult JobEngine::RunWorker(WorkerTask& task, platform::Progress& progress, platform::Messages& messages) {
  WorkerResult result;
  auto outcome = std::make_shared<WorkerOutcome>();
  bool save = RecalculateNormals(task.matrix, task.laterEdition, progress) && !progress.CancelRequested();
  if (save) {
    progress.Complete();
    const long long blocks = task.shape.blocksAcross;
    Stage(progress, texts::kStageSaveLevel, task.level, blocks * blocks);
    bool reopened = false;
    queue_.SendAndWait([&] { reopened = OpenLevel(task.files, true); });
    save = reopened;
  }
  bool written = false;
  if (save) {
    LevelIoResult saved = SaveWhole(task, progress, messages);
    // The old file's last name has gone to the new one: closing it frees it.
    if (saved == LevelIoResult::Done) replacedFiles_.Add(std::move(task.files.level));
    task.files.Close();
    written = saved == LevelIoResult::Done;
    if (written) progress.Complete();
    if (saved == LevelIoResult::Failed) {
      outcome_.Fail(task.level);
      queue_.RequestStop();
      result.next = Command::CmdFinish;  // a failed write ends the run like any failure
    }
  }
  if (written) {
    if (task.elevationJob || task.multiLevel) {
      result.next = Command::CmdFinish;
    } else {
      outcome->advanceLevel = true;
      if (task.level + 1 > kLastLevel || task.replaceMode)
        result.next = Command::CmdFinish;
      else
        result.next = task.updateMode ? Command::JobUpdate : Command::JobNormals;
    }
  }
  outcome->matrix = std::move(task.matrix);
  task.image.Release();
  // The window thread takes the matrix back and moves on to the next level.
  result.handBack = [this, outcome] {
    levelMatrix_ = std::move(outcome->matrix);
    if (outcome->advanceLevel) ++settings_.currentLevel;
  };
  return result;
}

LevelIoResult JobEngine::SaveWhole(WorkerTask& task, platform::Progress& progress, platform::Messages& messages) {
  // The level goes to a temporary beside it, renamed over it only once it is whole: a stop,
  // a failed write or the end of the process leaves the old file in place.
  WholeFileWrite replacement(outputs_, task.files.levelPath);
  TerrainFile output;
  auto failed = [&](int error) {
    texts::ShowBox(messages, texts::kLevelWrite, {task.files.levelPath, platform::SystemErrorText(error)});
    texts::ShowBoxAboutFile(messages, texts::kL2EndOfFile, task.files.levelPath);
    texts::ShowBoxAboutFile(messages, texts::kL2Error, task.files.levelPath);
    return LevelIoResult::Failed;
  };
  if (!replacement.Start() || !output.Create(replacement.TemporaryPath())) return failed(errno);
  LevelIoResult result = SaveLevel(task.files, task.shape, task.matrix, progress, messages, &task.image, &output);
  output.Close();
  // Nothing reads the old level once the new one is whole; where it cannot be renamed
  // over while open, it is closed now rather than after the rename.
  if (!platform::kCanReplaceOpenFiles && result == LevelIoResult::Done) task.files.level.Close();
  if (result == LevelIoResult::Done && !replacement.Commit()) return failed(errno);
  return result;
}

// ---- The synchronous driver -----------------------------------------------------------

int RunJobs(RunSettings& settings, DiscoveredTheater& theater, const JobServices& services, JobOptions options) {
  JobEngine engine(settings, theater, services, std::move(options));
  engine.Start();
  bool cancelSeen = false;
  while (!engine.Finished()) {
    engine.Pump(kDriverWait);
    bool cancel = services.progress.CancelRequested();
    if (cancel && !cancelSeen) engine.Abort();
    cancelSeen = cancel;
  }
  return engine.ExitCode();
}

}  // namespace elevtool
