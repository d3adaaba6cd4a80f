#pragma once
// meshmend's two windows in Qt 6 Widgets: the main window (class MainWindow), titled with
// the theater directory, and the progress dialog LODInstallerDlg inside it, with the Abort
// button, the stage and counter texts, the description, the progress bar (blue on light
// blue), the two frames, the title text and a credit line.
// Every method here runs on the window thread; the worker's updates reach it through the
// engine's queue, which the front end (qt_front_end.cpp) pumps.

#include <QWidget>
#include <functional>
#include <string_view>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace meshmend {

/// Dialog units of the dialog font to pixels: 4 units per average character width, 8 per
/// character height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const { return units * baseX_ / 4; }
  int Y(int units) const { return units * baseY_ / 8; }
  QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

/// The progress dialog LODInstallerDlg: a child of the main window without a caption.
/// Laid out in dialog units as documented, then grown where a font needs more room for a
/// text its labels can show (every run's description, every stage title, any count).
class ProgressDialog final : public QWidget {
 public:
  /// Size in dialog units before any label grows.
  static constexpr int kWidthUnits = 252;
  static constexpr int kHeightUnits = 195;

  /// The dialog's font, as the resource names it.
  static QFont DialogFont();

  explicit ProgressDialog(QWidget* parent, const QFont& dialogFont = DialogFont());

  /// Called when Abort is pressed.
  void SetAbortHandler(std::function<void()> handler) { onAbort_ = std::move(handler); }

  /// A stage: bar range 0..range at position 0, the stage text, the counter "0".
  void BeginStage(std::string_view title, int range);
  void SetPosition(int position);
  void Step();
  void SetCounter(std::string_view text);
  void SetDescription(std::string_view text);

  QPushButton* AbortButton() const { return abort_; }
  QProgressBar* Bar() const { return bar_; }
  QLabel* StageText() const { return stage_; }
  QLabel* CounterText() const { return counter_; }
  QLabel* Description() const { return description_; }
  QGroupBox* UpperFrame() const { return upper_; }
  QGroupBox* LowerFrame() const { return lower_; }
  QLabel* TitleText() const { return title_; }
  QLabel* CreditLine() const { return credit_; }

 private:
  /// Grows the labels that are too small for their texts, moving what is beside and
  /// below them, and the dialog with them.
  void FitTexts();

  std::function<void()> onAbort_;
  QPushButton* abort_;
  QProgressBar* bar_;
  QLabel* stage_;
  QLabel* counter_;
  QLabel* description_;
  QGroupBox* upper_;
  QGroupBox* lower_;
  QLabel* title_;
  QLabel* credit_;
};

/// The main window: an empty light-grey client area holding the dialog, fitted to it.
class MainWindow final : public QWidget {
 public:
  MainWindow();

  /// Creates the progress dialog inside the window and fits the window to it.
  ProgressDialog* CreateDialog();
  ProgressDialog* Dialog() const { return dialog_; }
  /// Destroys the progress dialog (the finish step).
  void DestroyDialog();

  void SetTitle(std::string_view title);

  /// Called when the user closes the window; the window itself stays until the run lets
  /// it go (a level may be half written).
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  /// Lets the next close through (the run has ended).
  void AllowClose() { closeAllowed_ = true; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FitToDialog();

  ProgressDialog* dialog_ = nullptr;
  std::function<void()> onClose_;
  bool closeAllowed_ = false;
};

/// The program icon, drawn so that the program needs no resource files.
QIcon ProgramIcon();

}  // namespace meshmend
