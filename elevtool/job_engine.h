#pragma once
// The run as a chain of per-level jobs, driven by commands that a front end's window
// thread pumps. Each job runs on a worker thread: it loads one level, changes its
// elevations when the run asks for it, recalculates its normals and writes it back; the
// worker's result posts the next job or the finish step.
//
// Threads: every command runs on the thread that calls Pump (the window thread), which
// only starts a job's worker and pumps what it relays, so it stays free for the window's
// events and Abort; the queue between the two is job_queue.h. The worker owns the run's
// level state (matrices, grid, level files, the level sizes in the settings and theater)
// from its start until its result is pumped; it opens the level pair through a send to
// the window thread. Abort may be called from any thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "elevtool/deferred_closes.h"
#include "elevtool/elevation_grid.h"
#include "elevtool/job_queue.h"
#include "elevtool/level_files.h"
#include "elevtool/level_image.h"
#include "elevtool/level_io.h"
#include "elevtool/level_matrix.h"
#include "elevtool/run_outcome.h"
#include "elevtool/run_outputs.h"
#include "elevtool/run_settings.h"
#include "elevtool/theater_discovery.h"
#include "elevtool/theater_extent.h"
#include "elevtool/theater_map_reader.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "terrain/terrain_post.h"

namespace elevtool {

/// Size of each level against level 2.
inline constexpr std::array<double, 6> kLevelSizeFactors = {4, 2, 1, 0.5, 0.25, 0.125};
/// Posts of each level with this texture keep their elevation.
inline constexpr std::array<std::uint32_t, 6> kSkipTextureIds = {8192, 4096, 0, 0, 25680, 100855};

/// The outside world of a run: message boxes and the progress dialog.
struct JobServices {
  platform::Messages& messages;
  platform::Progress& progress;
};

struct JobOptions {
  /// Where a BMP import writes its preview (the current directory by default).
  std::string previewPath = "TestMap.dat";
  /// Where the run keeps account of the files it replaces (the engine's own when null); a
  /// front end that may end the program at once gives its own.
  RunOutputs* outputs = nullptr;
};

class JobEngine final : private JobSteps {
 public:
  /// `settings` and `theater` are the run's, changed by the jobs as the run goes on
  /// (current level, origin, current level sizes); they must outlive the engine.
  JobEngine(RunSettings& settings, DiscoveredTheater& theater, const JobServices& services,
            JobOptions options = {});
  /// Stops a running worker (it writes nothing more) and waits for it.
  ~JobEngine() override;
  JobEngine(const JobEngine&) = delete;
  JobEngine& operator=(const JobEngine&) = delete;

  /// The start timer's tick: posts the first job. A level outside 0..5 is refused with a
  /// box, and the run ends at once.
  void Start();
  /// Queues a command (any thread).
  void Post(Command command) { queue_.Post(command); }
  /// The Abort button (any thread): sets the stop flag and posts the finish step, unless
  /// one is already on its way.
  void Abort() {
    outcome_.Interrupt();
    queue_.Abort();
  }
  /// Abort, and a multi-level run goes on with no further level (Ctrl-C on the console).
  void Cancel();
  /// Runs what is queued, as JobQueue::Pump. False once the run has ended.
  bool Pump(std::chrono::milliseconds wait) { return queue_.Pump(wait); }
  /// Called from any thread whenever something is queued (a front end wakes its loop).
  void SetWakeCallback(std::function<void()> wake) { queue_.SetWakeCallback(std::move(wake)); }

  bool Finished() const { return queue_.Ended(); }
  /// The process exit code after a run.
  int ExitCode() const { return 1; }
  bool StopRequested() const { return queue_.StopRequested(); }
  bool WorkerRunning() const { return queue_.WorkerRunning(); }
  /// The files the run has replaced so far and the temporaries it has on disk.
  RunOutputs& Outputs() { return outputs_; }
  /// How the run has gone so far; once Finished(), how it ended.
  RunOutcome Outcome() const { return outcome_.Outcome(); }

 private:
  struct WorkerTask;
  struct WorkerOutcome;

  // The queue's steps (window thread).
  void Run(Command command) override;
  /// Releases everything; the next level of a multi-level elevation run, or the end.
  void Finish() override;

  void PostFinish() { queue_.PostFinish(); }
  /// Starts `job` on the worker, the stop flag cleared (window thread).
  void StartJob(WorkerResult (JobEngine::*job)(const JobServices&));
  // The jobs (worker thread): they show through `io`, the relayed displays, and end with
  // the worker's result; one that ends early has posted the finish step.
  WorkerResult JobNormals(const JobServices& io);
  WorkerResult JobUpdate(const JobServices& io);
  WorkerResult JobElevation(const JobServices& io);
  /// CmdOpenLevel on the current pair: on failure its box and the finish step.
  bool OpenLevel(LevelFiles& files, bool reopen);
  /// Sends CmdOpenLevel to the window thread and waits for it (worker thread).
  bool SendOpenLevel();
  void FailJob();

  void Stage(platform::Progress& progress, std::string_view titleFormat, int level, long long range);
  /// Blocks a side of `level`: level 2's, scaled by the level's factor.
  std::int32_t LevelBlocks(int level, const std::array<double, 6>& factors) const;
  void SetLevelSizes(int level);
  /// Reads the header into map_ and layout_; false after its box.
  bool LoadMap(platform::Messages& messages);
  bool ReadMapForLayout(platform::Messages& messages);
  /// The theater's level files the run reads or writes, in the order of its jobs.
  std::vector<std::string> LevelsOfTheRun() const;
  /// Blocks a side the run's job will take `level` to have; nothing when the header's
  /// table, which sizes it, cannot (the job refuses it then).
  std::optional<std::int32_t> RunLevelBlocks(int level) const;
  /// The checks of Start: the header, and every level pair against its layout and the
  /// size its job takes (and, for Replace, the user's pair against the theater's level).
  /// False after the box.
  bool CheckInputs();
  bool ReadMapForSizes(platform::Messages& messages);
  /// The levels' factors against level 2 from the header's table; nothing when it has no
  /// usable level-2 size or makes a level too large.
  std::optional<std::array<double, 6>> HeaderSizeFactors() const;
  bool CheckLevel2Size(platform::Messages& messages);
  bool LoadInto(LevelMatrix& target, const JobServices& io);
  /// Opens level `n`, loads it into the matrix and replaces its elevations from the grid.
  /// Nothing when the level could not be opened or loaded (the job has ended), else
  /// whether the replacement ran to its end.
  std::optional<bool> LoadAndReplace(int n, const JobServices& io);
  /// Hands the job's level to RunWorker (worker thread).
  WorkerResult NormalsAndSave(const JobServices& io);
  /// Recalculates the normals of the task's level and writes it (worker thread).
  WorkerResult RunWorker(WorkerTask& task, platform::Progress& progress, platform::Messages& messages);
  /// Saves the worker's level whole or not at all (worker thread).
  LevelIoResult SaveWhole(WorkerTask& task, platform::Progress& progress, platform::Messages& messages);

  RunSettings& settings_;
  DiscoveredTheater& theater_;
  JobServices services_;
  JobOptions options_;
  RunOutputs ownOutputs_;
  RunOutputs& outputs_;

  std::atomic<bool> cancelled_{false};  // no job starts any more
  RunOutcomeRecord outcome_;

  // State of the running job: the worker's while it runs, else the window thread's.
  LevelFiles files_;
  LevelMatrix levelMatrix_;
  LevelImage levelImage_;
  LevelMatrix replacementMatrix_;
  ElevationGrid grid_;
  CoverageSet coverage_;
  TheaterExtent extent_;
  TheaterMapInfo map_;
  std::array<double, 6> sizeFactors_ = kLevelSizeFactors;
  std::uint32_t skipTextureId_ = 0;
  terrain::PostLayout layout_ = terrain::PostLayout::Nine;
  bool elevationJob_ = false;

  // The grid of a DED file kept between the levels of a multi-level run: it does not
  // depend on the level, and building it again for every level would read the whole file
  // each time. Used only while the file is unchanged.
  struct DedCache {
    std::string path;
    TerrainFile::Stamp stamp;
    CoverageSet coverage;
    ElevationGrid grid;
  };
  std::optional<DedCache> dedCache_;

  // The replaced level files, closed while the next level loads (any thread).
  DeferredCloses replacedFiles_;

  // The queue between the threads and its stop flag, read by the worker and every long
  // pass through the progress it hands out. Shut down first, while all above still stands.
  JobQueue queue_;
};

/// Runs a whole run on the calling thread: starts, pumps until the run ends, and turns a
/// cancel request of `services.progress` (Ctrl-C, Abort) into an Abort. Returns the exit
/// code, 1 after any run.
int RunJobs(RunSettings& settings, DiscoveredTheater& theater, const JobServices& services,
            JobOptions options = {});

}  // namespace elevtool
