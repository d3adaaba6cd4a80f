#pragma once
// The "Build New Theater" dialog without its window: the theater directory, the options,
// the idle / building / stopping / failed states with their `cancelRequested` rules, and
// the progress and cancel services the generation passes call. A front end (console, Qt,
// tests) supplies the window through BuildDialogView and forwards its events here.

#include <string>
#include <string_view>
#include <vector>

#include "builder/app/registry_dirs.h"
#include "builder/builder_command_line.h"
#include "platform/folder_chooser.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/registry.h"
#include "terrain/terrain_post.h"

namespace lodforge {

/// How the dialog was closed.
enum class DialogResult { Open, Ok, Cancel };

/// The window side of the dialog: its controls, its message queue and its message boxes.
class BuildDialogView {
 public:
  virtual ~BuildDialogView() = default;
  virtual void SetDirectoryText(std::string_view text) = 0;
  virtual void SetCreateEnabled(bool enabled) = 0;
  /// Loads the busy animation (it stays hidden until played).
  virtual void LoadAnimation() = 0;
  /// Shows and plays the animation in a loop, or stops and hides it.
  virtual void SetAnimationPlaying(bool playing) = 0;
  virtual void SetProgressVisible(bool visible) = 0;
  /// Range 0..range, position 0, step 1.
  virtual void SetProgressRange(int range) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void StepProgress() = 0;
  virtual void SetPassText(std::string_view text) = 0;
  /// Counter holds "Textures: %d", SecondCounter "fbm: %d".
  virtual void SetCounterText(platform::ProgressField field, std::string_view text) = 0;
  /// Runs whatever window events are pending (a Cancel press among them), without waiting.
  virtual void PumpMessages() = 0;
  /// Queues the private message that starts an "auto" build once the dialog is up.
  virtual void PostAutoStart() = 0;
  /// Ends the dialog's modal run once the current handler returns.
  virtual void EndDialog(DialogResult result) = 0;
  /// Queues a request to end the program with `exitCode`.
  virtual void PostQuit(int exitCode) = 0;
  virtual platform::Messages& Messages() = 0;
};

class BuildDialog;

/// What a build runs: the file checks and the level generation. The real job wraps the
/// builder library and holds the texture set; tests script it.
class BuildJob {
 public:
  virtual ~BuildJob() = default;
  /// Checks and loads the inputs below `dialog.TheaterDir()`, sets the dialog's post layout;
  /// 1 when all are there, else 0 (after a message and, usually, RequestQuit).
  virtual int CheckFiles(BuildDialog& dialog) = 0;
  /// Generates the derived levels; 1 on success, 0 on cancel or failure.
  virtual int GenerateLevels(BuildDialog& dialog) = 0;
};

enum class DialogState { Idle, Building, Stopping, Failed };

class BuildDialog {
 public:
  BuildDialog(BuildDialogView& view, BuildJob& job);

  /// Copies the options and the theater directory of the command line.
  void ApplyCommandLine(const builder::BuilderCommandLine& line);

  /// Dialog initialisation: reads the registry and, without a theater directory, asks the
  /// chooser (starting in the registry's folder). Posts the auto start when asked for and
  /// a directory is known.
  void Initialise(platform::Registry& registry, const platform::PathMapper& toNative,
                  platform::FolderChooser& chooser);
  /// As above, with the registry read already (so its notes could be said before the chooser).
  void Initialise(const RegistryDirs& registryDirs, platform::FolderChooser& chooser);

  /// The Create button and the auto start. Does nothing unless the dialog is idle, so
  /// no second build can start inside or after the first.
  void OnCreate();
  /// The Cancel button, Escape and the close box.
  void OnCancelPressed();

  // What the generation passes see of the dialog.
  /// Range 0..n (the caller has taken n to the bar's 16 bits), position 0, then the pass text.
  void BeginProgress(std::string_view text, int n);
  /// Advances the bar and lets pending window events run.
  void StepProgress();
  void SetProgressPosition(int position);
  void PumpMessages();
  void SetCounterText(platform::ProgressField field, std::string_view text);
  /// The program is to end with `exitCode` once the dialog's loop takes the request.
  void RequestQuit(int exitCode);
  bool CancelRequested() const { return cancelRequested_ != 0; }
  platform::Messages& Messages() { return view_.Messages(); }

  const std::string& TheaterDir() const { return theaterDir_; }
  const std::string& RegistryTheaterDir() const { return registryTheaterDir_; }
  /// The registry's notes (see ReadRegistryDirs) while they hold: the dialog took the
  /// registry's directory, no command line's, and the chooser left it as it was.
  const std::vector<platform::PathNote>& RegistryNotes() const { return registryNotes_; }
  terrain::PostLayout Layout() const { return layout_; }
  void SetLayout(terrain::PostLayout layout) { layout_ = layout; }
  int Level3Only() const { return level3Only_; }
  int Levels01Only() const { return levels01Only_; }
  int AutoRun() const { return autoRun_; }

  DialogState State() const { return state_; }
  bool CreateEnabled() const { return createEnabled_; }
  DialogResult Result() const { return result_; }
  bool QuitRequested() const { return quitRequested_; }
  /// The code of a quit request (1 after a fatal input error), else 0: success and
  /// Cancel set none.
  int ExitCode() const { return quitRequested_ ? quitExitCode_ : 0; }
  /// True once a build ran and did not succeed.
  bool BuildFailed() const { return state_ == DialogState::Failed; }
  /// True when a Cancel came during the build that failed.
  bool CancelledByUser() const { return cancelledDuringBuild_; }

 private:
  void Close(DialogResult result);

  BuildDialogView& view_;
  BuildJob& job_;
  std::string theaterDir_;
  terrain::PostLayout layout_ = terrain::PostLayout::Seven;
  int autoRun_ = 0;
  int level3Only_ = 0;
  int levels01Only_ = 0;
  int cancelRequested_ = 1;
  std::string registryTheaterDir_;
  std::vector<platform::PathNote> registryNotes_;
  DialogState state_ = DialogState::Idle;
  bool createEnabled_ = true;
  bool buildStarted_ = false;
  bool cancelledDuringBuild_ = false;
  bool quitRequested_ = false;
  int quitExitCode_ = 0;
  DialogResult result_ = DialogResult::Open;
};

/// Asks `chooser` for a folder under `title` ("Choose Folder" when empty), starting in
/// `targetDir`; writes the choice into `targetDir` on Select and leaves it exactly as it
/// was on cancel.
void RunFolderChooser(platform::FolderChooser& chooser, std::string_view title,
                      std::string& targetDir);

}  // namespace lodforge
