#include "builder/app/qt_build_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include "builder/app/app_texts.h"
#include "builder/app/theater_build_job.h"
#include "builder/build_texts.h"

namespace lodforge {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Positions in dialog units, turned into pixels from the dialog font's average character
// width (4 units) and height (8 units), so the layout follows the font as the resource did.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseX_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    baseY_ = metrics.height();
  }
  /// Widens the units until `text` fits into `widthUnits` (fonts here are wider than the
  /// one the layout was drawn for, and a cut-off pass title helps nobody).
  void Fit(const QFont& font, const QString& text, int widthUnits) {
    int needed = QFontMetrics(font).horizontalAdvance(text) + 4;
    while (X(widthUnits) < needed) ++baseX_;
  }
  int X(int units) const { return units * baseX_ / 4; }
  int Y(int units) const { return units * baseY_ / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

QLabel* StaticText(QWidget* parent, QRect rect, Qt::Alignment align, std::string_view text = {}) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(rect);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

constexpr int kAnimationCells = 14;
constexpr int kAnimationIntervalMs = 70;

}  // namespace

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent) {}

void BusyAnimation::Play() {
  if (timer_ == 0 && loaded_) timer_ = startTimer(kAnimationIntervalMs);
  show();
}

void BusyAnimation::Stop() {
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
  hide();
}

void BusyAnimation::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) return QWidget::timerEvent(event);
  frame_ = (frame_ + 1) % (2 * kAnimationCells);
  update();
}

void BusyAnimation::paintEvent(QPaintEvent*) {
  if (!loaded_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int cell = std::max(4, std::min(height() / 2, width() / (kAnimationCells * 2)));
  const int gap = cell / 2;
  const int stripWidth = kAnimationCells * cell + (kAnimationCells - 1) * gap;
  const int left = (width() - stripWidth) / 2;
  const int top = (height() - cell) / 2;
  // The highlight runs to the end and back, leaving a fading trail.
  const int head = frame_ < kAnimationCells ? frame_ : 2 * kAnimationCells - 1 - frame_;
  const QColor base = palette().color(QPalette::Mid);
  const QColor lit = palette().color(QPalette::Highlight);
  for (int i = 0; i < kAnimationCells; ++i) {
    int distance = std::abs(i - head);
    QColor colour = base;
    if (distance < 4) {
      double weight = 1.0 - distance / 4.0;
      colour = QColor::fromRgbF(static_cast<float>(base.redF() + (lit.redF() - base.redF()) * weight),
                                static_cast<float>(base.greenF() + (lit.greenF() - base.greenF()) * weight),
                                static_cast<float>(base.blueF() + (lit.blueF() - base.blueF()) * weight));
    }
    painter.fillRect(left + i * (cell + gap), top, cell, cell, colour);
  }
}

QIcon ProgramIcon() {
  return platform::DrawnProgramIcon(QColor(0x4a, 0x90, 0xd9), [](QPainter& painter, double s) {
    // Three stacked strata, finest at the bottom: the levels a theater is built from.
    const QColor strata[] = {QColor(0x3c, 0x7a, 0x3c), QColor(0x6b, 0x8e, 0x3a), QColor(0x8b, 0x6b, 0x3e)};
    for (int i = 0; i < 3; ++i) {
      double y = s * (0.62 + 0.12 * i);
      painter.fillRect(QRectF(s * 0.12, y, s * 0.76, s * 0.1), strata[i]);
    }
    QPainterPath ridge;
    ridge.moveTo(s * 0.12, s * 0.6);
    ridge.lineTo(s * 0.38, s * 0.22);
    ridge.lineTo(s * 0.52, s * 0.42);
    ridge.lineTo(s * 0.66, s * 0.3);
    ridge.lineTo(s * 0.88, s * 0.6);
    ridge.closeSubpath();
    painter.fillPath(ridge, QColor(0xf0, 0xf0, 0xf0));
  });
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(kAboutCaption));
  setWindowIcon(ProgramIcon());
  DialogUnits units(font());
  setFixedSize(units.X(217), units.Y(55));
  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(ProgramIcon().pixmap(32, 32));
  iconLabel->move(units.X(11), units.Y(17));
  iconLabel->resize(32, 32);
  StaticText(this, units.Rect(40, 10, 130, 8), Qt::AlignLeft, kAboutVersionLine);
  auto* second = StaticText(this, units.Rect(40, 25, 130, 20), Qt::AlignLeft, kAboutSecondLine);
  second->setWordWrap(true);
  auto* ok = new QPushButton(Q(kAboutOk), this);
  ok->setGeometry(units.Rect(178, 7, 32, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QtBuildDialog::QtBuildDialog(QWidget* parent) : QDialog(parent), messages_(this) {
  setWindowTitle(Q(kDialogCaption));
  setWindowIcon(ProgramIcon());
  DialogUnits units(font());
  units.Fit(font(), Q(builder::kNormalsLevel0), 113);
  setFixedSize(units.X(254), units.Y(114));

  create_ = new QPushButton(Q(kCreateButton), this);
  create_->setGeometry(units.Rect(197, 7, 50, 14));
  create_->setDefault(true);
  cancel_ = new QPushButton(Q(kCancelButton), this);
  cancel_->setGeometry(units.Rect(197, 23, 50, 14));
  StaticText(this, units.Rect(8, 15, 50, 8), Qt::AlignLeft, kDirectoryLabel);
  directory_ = new QLineEdit(this);
  directory_->setGeometry(units.Rect(61, 13, 126, 14));
  directory_->setReadOnly(true);
  progress_ = new QProgressBar(this);
  progress_->setGeometry(units.Rect(7, 86, 240, 13));
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->hide();
  passText_ = StaticText(this, units.Rect(7, 71, 113, 10), Qt::AlignLeft);
  textures_ = StaticText(this, units.Rect(179, 71, 68, 10), Qt::AlignRight);
  animation_ = new BusyAnimation(this);
  animation_->setGeometry(units.Rect(7, 41, 240, 26));
  animation_->hide();
  farTiles_ = StaticText(this, units.Rect(130, 70, 45, 10), Qt::AlignRight);
  // No portable window menu to extend, so the about box has a visible entry of its own.
  about_ = new QPushButton(Q(kAboutMenuEntry), this);
  about_->setFlat(true);
  about_->setGeometry(units.Rect(5, 101, 90, 11));

  connect(create_, &QPushButton::clicked, this, [this] {
    if (dialog_ != nullptr) dialog_->OnCreate();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(about_, &QPushButton::clicked, this, [this] { ShowAbout(); });
}

void QtBuildDialog::ShowAbout() {
  AboutBox box(this);
  box.exec();
}

void QtBuildDialog::reject() {
  if (dialog_ == nullptr) return QDialog::reject();
  dialog_->OnCancelPressed();
}

void QtBuildDialog::SetDirectoryText(std::string_view text) { directory_->setText(Q(text)); }

void QtBuildDialog::SetCreateEnabled(bool enabled) { create_->setEnabled(enabled); }

void QtBuildDialog::LoadAnimation() { animation_->Load(); }

void QtBuildDialog::SetAnimationPlaying(bool playing) {
  if (playing) {
    animation_->Play();
  } else {
    animation_->Stop();
  }
}

void QtBuildDialog::SetProgressVisible(bool visible) { progress_->setVisible(visible); }

void QtBuildDialog::SetProgressRange(int range) {
  progress_->setRange(0, range);
  progress_->setValue(0);
}

void QtBuildDialog::SetProgressPosition(int position) { progress_->setValue(position); }

void QtBuildDialog::StepProgress() {
  // The bar wraps to its start when stepped past its end, as a stepped bar does.
  int next = progress_->value() + 1;
  progress_->setValue(next > progress_->maximum() ? progress_->minimum() : next);
}

void QtBuildDialog::SetPassText(std::string_view text) { passText_->setText(Q(text)); }

void QtBuildDialog::SetCounterText(platform::ProgressField field, std::string_view text) {
  switch (field) {
    case platform::ProgressField::Counter: textures_->setText(Q(text)); break;
    case platform::ProgressField::SecondCounter: farTiles_->setText(Q(text)); break;
    case platform::ProgressField::Description: passText_->setText(Q(text)); break;
  }
}

void QtBuildDialog::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtBuildDialog::PostAutoStart() {
  QTimer::singleShot(0, this, [this] {
    if (dialog_ != nullptr) dialog_->OnCreate();
  });
}

void QtBuildDialog::EndDialog(DialogResult result) {
  QDialog::done(result == DialogResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void QtBuildDialog::PostQuit(int) {
  QTimer::singleShot(0, this, [this] { QDialog::done(QDialog::Rejected); });
}

int RunQtBuilder(int& argc, char** argv, const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(Q(kProgramName));
  QApplication::setApplicationVersion(Q(kFileVersion));
  QApplication::setWindowIcon(ProgramIcon());
  QtBuildDialog view;
  // A desktop user reads the file-check box, not stderr.
  TheaterBuildJob job(view.Messages(), RegistryNotesInBoxes::Yes);
  BuildDialog dialog(view, job);
  view.Attach(dialog);
  dialog.ApplyCommandLine(line);
  platform::QtFolderChooser chooser;
  dialog.Initialise(registryDirs, chooser);
  view.exec();
  return dialog.ExitCode();
}

}  // namespace lodforge
