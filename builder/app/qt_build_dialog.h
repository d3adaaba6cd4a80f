#pragma once
// The "Build New Theater" dialog in Qt 6 Widgets: Create, Cancel, the read-only directory
// field, the pass text, the progress bar and the busy animation (both hidden until a build
// starts), the two counters, the about box and the program icon. A build runs inside the
// Create handler; every progress step lets pending window events run, so Cancel is seen.

#include <QDialog>

#include "builder/app/build_dialog.h"
#include "platform/qt_backend.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lodforge {

/// A looping busy animation: a bar of cells with a moving highlight, centred in its area.
class BusyAnimation final : public QWidget {
 public:
  explicit BusyAnimation(QWidget* parent = nullptr);
  /// Makes the clip available; playing before that shows an empty control.
  void Load() { loaded_ = true; }
  void Play();
  void Stop();
  bool Playing() const { return timer_ != 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  bool loaded_ = false;
  int timer_ = 0;
  int frame_ = 0;
};

/// The program icon, drawn rather than loaded so the program needs no resource files.
QIcon ProgramIcon();

/// The about box: "About lodforge" with "Lodforge Version 1.6".
class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

/// Laid out in dialog units as documented, then grown where the font needs more room for
/// a text a label can show (every pass title, "Failed...", any count, the directory label).
class QtBuildDialog final : public QDialog, public BuildDialogView {
 public:
  explicit QtBuildDialog(QWidget* parent = nullptr);
  void Attach(BuildDialog& dialog) { dialog_ = &dialog; }

  void SetDirectoryText(std::string_view text) override;
  void SetCreateEnabled(bool enabled) override;
  void LoadAnimation() override;
  void SetAnimationPlaying(bool playing) override;
  void SetProgressVisible(bool visible) override;
  void SetProgressRange(int range) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void SetPassText(std::string_view text) override;
  void SetCounterText(platform::ProgressField field, std::string_view text) override;
  void PumpMessages() override;
  void PostAutoStart() override;
  void EndDialog(DialogResult result) override;
  void PostQuit(int exitCode) override;
  platform::Messages& Messages() override { return messages_; }

  /// Opens the about box modally (the window menu entry).
  void ShowAbout();

  QPushButton* CreateButton() const { return create_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* AboutButton() const { return about_; }
  QLabel* DirectoryLabel() const { return directoryLabel_; }
  QLineEdit* DirectoryField() const { return directory_; }
  QLabel* PassText() const { return passText_; }
  QLabel* TexturesCounter() const { return textures_; }
  QLabel* FarTileCounter() const { return farTiles_; }
  QProgressBar* ProgressBar() const { return progress_; }
  BusyAnimation* Animation() const { return animation_; }

 protected:
  /// Cancel, Escape and the close box all come here.
  void reject() override;

 private:
  /// Grows the labels that are too small for their texts, moving what is beside and
  /// below them, and the dialog with them.
  void FitTexts();

  BuildDialog* dialog_ = nullptr;
  platform::QtMessages messages_;
  QPushButton* create_;
  QPushButton* cancel_;
  QPushButton* about_;
  QLabel* directoryLabel_;
  QLineEdit* directory_;
  QProgressBar* progress_;
  QLabel* passText_;
  QLabel* textures_;
  QLabel* farTiles_;
  BusyAnimation* animation_;
};

/// The whole program in Qt: the dialog with a directory dialog as the folder chooser, run
/// modally until it closes. Returns the exit code.
int RunQtBuilder(int& argc, char** argv, const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs);

}  // namespace lodforge
