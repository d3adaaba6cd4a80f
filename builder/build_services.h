#pragma once
// What the generation passes need from the outside world: the progress bar and its texts,
// the user's stop request, and the fatal-error box that ends the program. The front end
// supplies the Progress and Messages back ends; everything here runs on the thread that
// called GenerateLevels.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/progress.h"

namespace builder {

class BuildServices {
 public:
  /// `programName` is the caption of every box the passes show ("lodforge").
  BuildServices(platform::Progress& progress, platform::Messages& messages, std::string programName);

  /// Starts a pass: `text` as its title, range 0..n with n taken to its low 16 bits
  /// (the bar's range is 16 bits wide), position 0.
  void BeginProgress(std::string_view text, int n);
  /// Advances the bar by one; the front end's Progress::Step keeps the window responsive.
  void StepProgress();
  /// Replaces a counter text: Counter holds "Textures: %d", SecondCounter "fbm: %d".
  void SetCounterText(platform::ProgressField field, std::string_view text);
  /// Shows `text` in a box with an OK button and the program name as caption, then records
  /// a quit request with exit code 1 for the front end to carry out. Returns 0.
  int FailAndQuit(std::string_view text);
  /// Shows `text` in a box with an OK button and the program name as caption; no quit.
  void Notify(std::string_view text);
  /// The user's stop request (the front end's Cancel / Abort / Ctrl-C).
  bool CancelRequested();

  /// Counts one more thumbnail decoded and shows the count as the Counter text.
  void CountTextureLoaded();
  /// Keeps the count of far tiles a run wrote to farTiles.raw.
  void SetFarTileCount(std::uint32_t count) { farTileCount_ = count; }

  platform::Progress& Progress() { return progress_; }
  platform::Messages& Messages() { return messages_; }
  const std::string& ProgramName() const { return programName_; }

  /// True once FailAndQuit ran: the front end ends the program with QuitExitCode.
  bool QuitRequested() const { return quitRequested_; }
  /// The exit code FailAndQuit asked for (1); 0 before.
  int QuitExitCode() const { return quitExitCode_; }
  /// Thumbnails decoded so far in this program's run ("Textures: %d").
  int TexturesLoaded() const { return texturesLoaded_; }
  /// The far tiles of the last run that made them; 0 before.
  std::uint32_t FarTileCount() const { return farTileCount_; }

 private:
  platform::Progress& progress_;
  platform::Messages& messages_;
  std::string programName_;
  bool quitRequested_ = false;
  int quitExitCode_ = 0;
  int texturesLoaded_ = 0;
  std::uint32_t farTileCount_ = 0;
};

/// The range BeginProgress sets for a count n: its low 16 bits (70000 gives 4464).
constexpr int ProgressRange(int n) { return static_cast<int>(static_cast<unsigned>(n) & 0xFFFFu); }

}  // namespace builder
