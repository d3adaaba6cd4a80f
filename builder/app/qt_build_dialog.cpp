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
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <cstdio>

#include "builder/app/app_texts.h"
#include "builder/app/texture_warnings.h"
#include "builder/app/theater_build_job.h"
#include "builder/build_texts.h"
#include "platform/qt_text_room.h"
#include "platform/text_util.h"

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

// Moves and widens `widget` by pixels.
void Grow(QWidget* widget, int right, int down, int wider, int taller) {
  const QRect at = widget->geometry();
  widget->setGeometry(at.x() + right, at.y() + down, at.width() + wider, at.height() + taller);
}

int Shortfall(int has, int needs) { return std::max(0, needs - has); }

// How much wider and taller `label` must be to show each of `texts` whole.
QSize Lacks(const QLabel& label, const std::vector<QString>& texts) {
  const QSize room = platform::TextRoom(label, texts);
  return QSize(Shortfall(label.width(), room.width()), Shortfall(label.height(), room.height()));
}

// Every text the pass text shows: the check, every pass title, the failure.
std::vector<QString> PassTexts() {
  std::vector<QString> all;
  for (std::string_view text :
       {kCheckFilesTitle, builder::kGenerateLevel1, builder::kGenerateLevel0, builder::kGenerateLevel3,
        builder::kGenerateLevel4, builder::kGenerateLevel5, builder::kNormalsLevel1, builder::kNormalsLevel0,
        builder::kNormalsLevel3, builder::kNormalsLevel4, builder::kNormalsLevel5, kFailedText})
    all.push_back(Q(text));
  return all;
}

// A counter's format with the widest count of `digits` digits.
QString WidestCounter(const QLabel& label, std::string_view format, int digits) {
  return Q(platform::FormatText(format, {platform::WidestCount(label.font(), digits).toStdString()}));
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
  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(ProgramIcon().pixmap(32, 32));
  iconLabel->move(units.X(11), units.Y(17));
  iconLabel->resize(32, 32);
  auto* version = StaticText(this, units.Rect(40, 10, 130, 8), Qt::AlignLeft, kAboutVersionLine);
  version->setObjectName(QStringLiteral("version"));
  auto* second = StaticText(this, units.Rect(40, 25, 130, 20), Qt::AlignLeft, kAboutSecondLine);
  second->setObjectName(QStringLiteral("second"));
  second->setWordWrap(true);
  auto* ok = new QPushButton(Q(kAboutOk), this);
  ok->setGeometry(units.Rect(178, 7, 32, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // A font wider than the layout's widens the lines and the box, OK keeping to the right;
  // the second line then wraps at its new width.
  const QSize versionLacks = Lacks(*version, {version->text()});
  const int wider = versionLacks.width();
  Grow(version, 0, 0, wider, versionLacks.height());
  Grow(second, 0, 0, wider, 0);
  Grow(ok, wider, 0, 0, 0);
  const int taller = Lacks(*second, {second->text()}).height();
  Grow(second, 0, 0, 0, taller);
  setFixedSize(units.X(217) + wider, units.Y(55) + taller);
}

QtBuildDialog::QtBuildDialog(QWidget* parent) : QDialog(parent), messages_(this) {
  setWindowTitle(Q(kDialogCaption));
  setWindowIcon(ProgramIcon());
  DialogUnits units(font());

  create_ = new QPushButton(Q(kCreateButton), this);
  create_->setGeometry(units.Rect(197, 7, 50, 14));
  create_->setDefault(true);
  cancel_ = new QPushButton(Q(kCancelButton), this);
  cancel_->setGeometry(units.Rect(197, 23, 50, 14));
  directoryLabel_ = StaticText(this, units.Rect(8, 15, 46, 8), Qt::AlignLeft, kDirectoryLabel);
  directoryLabel_->setObjectName(QStringLiteral("directoryLabel"));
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
  passText_->setObjectName(QStringLiteral("passText"));
  textures_ = StaticText(this, units.Rect(179, 71, 68, 10), Qt::AlignRight);
  textures_->setObjectName(QStringLiteral("textures"));
  animation_ = new BusyAnimation(this);
  animation_->setGeometry(units.Rect(7, 41, 240, 26));
  animation_->hide();
  farTiles_ = StaticText(this, units.Rect(130, 70, 40, 10), Qt::AlignRight);
  farTiles_->setObjectName(QStringLiteral("farTiles"));
  // No portable window menu to extend, so the about box has a visible entry of its own.
  about_ = new QPushButton(Q(kAboutMenuEntry), this);
  about_->setFlat(true);
  about_->setGeometry(units.Rect(5, 101, 90, 11));
  setFixedSize(units.X(254), units.Y(114));
  FitTexts();

  connect(create_, &QPushButton::clicked, this, [this] {
    if (dialog_ != nullptr) dialog_->OnCreate();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(about_, &QPushButton::clicked, this, [this] { ShowAbout(); });
}

void QtBuildDialog::FitTexts() {
  // Across: the pass text and the two counters share a row; each pushes the ones to its
  // right, and the dialog, the bar, the animation, the directory field and the buttons
  // widen or move with the row (or with the directory label, when that needs more).
  const QSize passLacks = Lacks(*passText_, PassTexts());
  const QSize farTilesLacks = Lacks(*farTiles_, {WidestCounter(*farTiles_, builder::kFarTileCounter,
                                                               std::numeric_limits<std::uint32_t>::digits10 + 1)});
  const QSize texturesLacks =
      Lacks(*textures_, {WidestCounter(*textures_, builder::kTexturesCounter, std::numeric_limits<int>::digits10 + 1)});
  const QSize labelLacks = Lacks(*directoryLabel_, {directoryLabel_->text()});
  const int rowWider = passLacks.width() + farTilesLacks.width() + texturesLacks.width();
  const int wider = std::max(rowWider, labelLacks.width());
  Grow(directoryLabel_, 0, 0, labelLacks.width(), labelLacks.height());
  Grow(directory_, labelLacks.width(), 0, wider - labelLacks.width(),
       Shortfall(directory_->height(), directory_->sizeHint().height()));
  Grow(create_, wider, 0, 0, 0);
  Grow(cancel_, wider, 0, 0, 0);
  Grow(animation_, 0, 0, wider, 0);
  Grow(progress_, 0, 0, wider, 0);

  // Down: a taller row pushes the bar and the about entry down.
  const int rowTaller = std::max({passLacks.height(), farTilesLacks.height(), texturesLacks.height()});
  Grow(passText_, 0, 0, passLacks.width(), rowTaller);
  Grow(farTiles_, passLacks.width(), 0, farTilesLacks.width(), rowTaller);
  Grow(textures_, wider - texturesLacks.width(), 0, texturesLacks.width(), rowTaller);
  Grow(progress_, 0, rowTaller, 0, 0);
  Grow(about_, 0, rowTaller, 0, 0);
  setFixedSize(width() + wider, height() + rowTaller);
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
  // A window shows no lines of its own: the warnings of a build that succeeded go to stderr.
  if (dialog.Result() == DialogResult::Ok)
    for (const std::string& warning : TextureWarningLines(job.Report())) std::fprintf(stderr, "%s\n", warning.c_str());
  return dialog.ExitCode();
}

}  // namespace lodforge
