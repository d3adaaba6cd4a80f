#pragma once
// The dialog on a terminal or in a pipe: the theater directory, the pass texts, a progress
// bar and the two counters on stderr; Ctrl-C is the Cancel button (the first asks the
// running build to stop, the next closes) and SIGTERM a Cancel that also closes; a run
// they end says so in one line and exits with 130 (143); message boxes are printed and
// never wait. Any other build ends with one line saying what it made, or that it stopped.

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "builder/app/build_dialog.h"
#include "builder/app/build_summary.h"
#include "builder/app/theater_build_job.h"
#include "platform/console.h"

namespace lodforge {

class ConsoleDialogView final : public BuildDialogView {
 public:
  explicit ConsoleDialogView(std::FILE* out = stderr);
  /// `job` is the dialog's, which tells the last line what the build made.
  void Attach(BuildDialog& dialog, const TheaterBuildJob& job) {
    dialog_ = &dialog;
    job_ = &job;
  }

  void SetDirectoryText(std::string_view text) override;
  void SetCreateEnabled(bool) override {}
  void LoadAnimation() override {}
  void SetAnimationPlaying(bool) override {}
  void SetProgressVisible(bool) override {}
  void SetProgressRange(int range) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void SetPassText(std::string_view text) override;
  void SetCounterText(platform::ProgressField field, std::string_view text) override;
  void PumpMessages() override;
  void PostAutoStart() override { posted_.push_back(Posted::AutoStart); }
  void EndDialog(DialogResult result) override { ended_ = result; }
  void PostQuit(int) override { posted_.push_back(Posted::Quit); }
  platform::Messages& Messages() override { return messages_; }
  /// Lines said once a build has succeeded, as the run ends (the build's warnings).
  void SetSuccessLines(std::function<std::vector<std::string>()> lines) { successLines_ = std::move(lines); }

  /// The dialog's modal run. `interactive` (stdin is a terminal) lets the user press
  /// Create with Enter and close a failed build; without it nobody can press a button,
  /// so an idle or failed dialog closes at once. Returns the program's exit code: that of
  /// a quit request, else 130 or 143 with the cancelled line when Ctrl-C or SIGTERM came
  /// and no build succeeded, else 1 for a failed build nobody could close, else 0.
  int Run(bool interactive);

 private:
  enum class Posted { AutoStart, Quit };
  enum class Key { Enter, EndOfInput, Interrupt };

  // Waits for Enter, end of input or Ctrl-C on the terminal.
  Key WaitForKey();
  // Presses Create, during which no signal ends the program.
  void Create();
  void Line(std::string_view text);
  // What the build that ran did, for the run's last line.
  BuildSummary Summary() const;

  std::FILE* out_;
  BuildDialog* dialog_ = nullptr;
  const TheaterBuildJob* job_ = nullptr;
  bool buildRan_ = false;
  double buildSeconds_ = 0;
  platform::ConsoleMessages messages_;
  platform::ConsoleProgress progress_;
  std::deque<Posted> posted_;
  DialogResult ended_ = DialogResult::Open;
  int pendingRange_ = -1;  // a range waiting for its pass text
  std::function<std::vector<std::string>()> successLines_;
};

/// The directory as the console's lines name it, also when there is none.
std::string ShownDirectory(const std::string& theaterDir);

/// The whole program on the console: the dialog with the terminal's folder prompt (a
/// cancelled chooser without a terminal), run until it closes. Returns the exit code.
int RunConsoleBuilder(const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs);

}  // namespace lodforge
