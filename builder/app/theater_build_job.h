#pragma once
// The build a real dialog runs: the file checks of this program and the builder
// library's level generation, both reporting through the dialog.

#include "builder/app/build_dialog.h"
#include "builder/app/check_files.h"
#include "builder/build_services.h"
#include "builder/texture_report.h"
#include "platform/progress.h"

namespace lodforge {

/// The dialog's bar, texts and cancel flag as the generation passes see them.
class DialogProgress final : public platform::Progress {
 public:
  void Attach(BuildDialog& dialog) { dialog_ = &dialog; }
  void Begin(std::string_view title, int range) override;
  void SetPosition(int position) override;
  void Step() override;
  void SetText(platform::ProgressField field, std::string_view text) override;
  bool CancelRequested() override;

 private:
  BuildDialog* dialog_ = nullptr;
};

/// Whether a file-check box also carries the registry's notes (BuildDialog::RegistryNotes)
/// about the directory checked: where no console shows them first.
enum class RegistryNotesInBoxes { No, Yes };

class TheaterBuildJob final : public BuildJob {
 public:
  /// `messages` shows the boxes of the checks and the passes (the dialog's).
  explicit TheaterBuildJob(platform::Messages& messages, RegistryNotesInBoxes notes = RegistryNotesInBoxes::No);
  int CheckFiles(BuildDialog& dialog) override;
  int GenerateLevels(BuildDialog& dialog) override;

  const TextureInputs& Textures() const { return textures_; }
  /// The texture problems of the last generation (complete when it succeeded).
  const builder::TextureReport& Report() const { return report_; }
  /// The far tiles the last generation made.
  std::uint32_t FarTileCount() const { return services_.FarTileCount(); }

 private:
  // A quit asked for by a check or a pass becomes the dialog's.
  void ForwardQuit(BuildDialog& dialog);

  DialogProgress progress_;
  platform::Messages& messages_;
  RegistryNotesInBoxes notesInBoxes_;
  builder::BuildServices services_;
  TextureInputs textures_;
  builder::TextureReport report_;
};

}  // namespace lodforge
