#include "elevtool/app/qt_windows.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/elevtool_texts.h"
#include "platform/qt_backend.h"
#include "platform/qt_text_room.h"
#include "platform/text_util.h"

namespace meshmend {

namespace texts = elevtool::texts;

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* CentredText(QWidget* parent, QRect rect, std::string_view text) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

// Moves and widens `widget` by pixels.
void Grow(QWidget* widget, int right, int down, int wider, int taller) {
  const QRect at = widget->geometry();
  widget->setGeometry(at.x() + right, at.y() + down, at.width() + wider, at.height() + taller);
}

int Shortfall(int has, int needs) { return std::max(0, needs - has); }

// The levels a run can work on.
constexpr int kLastLevel = 5;

// Every description a run can show: the first one, then each run's.
std::vector<QString> Descriptions() {
  std::vector<QString> all{Q(texts::kInitialDescription), Q(texts::kDescribeUpdate), Q(texts::kDescribeElevSave),
                           Q(texts::kDescribeElev)};
  for (int level = 0; level <= kLastLevel; ++level) {
    const std::string n = std::to_string(level);
    all.push_back(Q(platform::FormatText(texts::kDescribeReplace, {n, n})));
  }
  return all;
}

// Every stage title, at every level.
std::vector<QString> StageTitles() {
  std::vector<QString> all{Q(texts::kDedStage), Q(texts::kBmpStage), Q(texts::kDemStage)};
  for (std::string_view format : {texts::kStageBuildMatrix, texts::kStageNormals, texts::kStageBuildSaved,
                                  texts::kStageReplace, texts::kStageSaveElevations, texts::kStageSaveLevel})
    for (int level = 0; level <= kLastLevel; ++level)
      all.push_back(Q(platform::FormatText(format, {std::to_string(level)})));
  return all;
}

// As wide as any count `counter` can show: the counts are ints.
QString AnyCount(const QLabel& counter) {
  return platform::WidestCount(counter.font(), std::numeric_limits<int>::digits10 + 1);
}

// Where the main window sits, as the original placed it.
constexpr int kWindowX = 300;
constexpr int kWindowY = 200;

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  baseY_ = metrics.height();
}

QFont ProgressDialog::DialogFont() { return QFont(QStringLiteral("MS Sans Serif"), 8); }

ProgressDialog::ProgressDialog(QWidget* parent, const QFont& dialogFont) : QWidget(parent) {
  setObjectName(QStringLiteral("LODInstallerDlg"));
  setFont(dialogFont);
  DialogUnits units(font());

  // Frames first, so the controls inside them are drawn over them.
  upper_ = new QGroupBox(Q(texts::kDialogFrameTitle), this);
  upper_->setGeometry(units.Rect(25, 8, 202, 98));
  lower_ = new QGroupBox(this);
  lower_->setGeometry(units.Rect(25, 110, 202, 57));

  title_ = CentredText(this, units.Rect(52, 23, 150, 31), texts::kDialogTitleText);
  title_->setObjectName(QStringLiteral("title"));
  description_ = CentredText(this, units.Rect(52, 56, 150, 27), texts::kInitialDescription);
  description_->setObjectName(QStringLiteral("description"));
  credit_ = CentredText(this, units.Rect(52, 85, 150, 11), kCreditLine);
  credit_->setObjectName(QStringLiteral("credit"));
  // The stage and its count are one line each.
  stage_ = CentredText(this, units.Rect(30, 125, 138, 13), {});
  stage_->setObjectName(QStringLiteral("stage"));
  stage_->setWordWrap(false);
  counter_ = CentredText(this, units.Rect(176, 125, 46, 13), {});
  counter_->setObjectName(QStringLiteral("counter"));
  counter_->setWordWrap(false);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("progress"));
  bar_->setGeometry(units.Rect(30, 145, 192, 13));
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setStyleSheet(QStringLiteral("QProgressBar { background-color: rgb(128, 128, 255); border: 1px solid gray; }"
                                     "QProgressBar::chunk { background-color: rgb(0, 0, 255); }"));

  abort_ = new QPushButton(Q(texts::kAbortButton), this);
  abort_->setObjectName(QStringLiteral("abort"));
  abort_->setGeometry(units.Rect(101, 172, 50, 16));
  connect(abort_, &QPushButton::clicked, this, [this] {
    if (onAbort_) onAbort_();
  });

  setFixedSize(units.X(kWidthUnits), units.Y(kHeightUnits));
  FitTexts();
}

void ProgressDialog::FitTexts() {
  // Across: the stage and the count widen in their row, and everything beside and under
  // them widens with them, the centred texts and Abort staying centred.
  // The stage and its count keep to one line, so their room does not depend on their width.
  const QSize stageRoom = platform::TextRoom(*stage_, StageTitles());
  const QSize counterRoom = platform::TextRoom(*counter_, {AnyCount(*counter_)});
  const int stageWider = Shortfall(stage_->width(), stageRoom.width());
  const int counterWider = Shortfall(counter_->width(), counterRoom.width());
  const int wider = stageWider + counterWider;
  for (QWidget* widget : std::initializer_list<QWidget*>{upper_, lower_, title_, description_, credit_, bar_})
    Grow(widget, 0, 0, wider, 0);
  Grow(stage_, 0, 0, stageWider, 0);
  Grow(counter_, stageWider, 0, counterWider, 0);
  Grow(abort_, wider / 2, 0, 0, 0);

  // Down, at the final widths: each text of the upper frame pushes down what is below it.
  const int titleTaller = Shortfall(title_->height(), platform::TextRoom(*title_, {title_->text()}).height());
  const int descriptionTaller =
      Shortfall(description_->height(), platform::TextRoom(*description_, Descriptions()).height());
  const int creditTaller = Shortfall(credit_->height(), platform::TextRoom(*credit_, {credit_->text()}).height());
  const int upperTaller = titleTaller + descriptionTaller + creditTaller;
  const int lineTaller =
      std::max(Shortfall(stage_->height(), stageRoom.height()), Shortfall(counter_->height(), counterRoom.height()));
  Grow(title_, 0, 0, 0, titleTaller);
  Grow(description_, 0, titleTaller, 0, descriptionTaller);
  Grow(credit_, 0, titleTaller + descriptionTaller, 0, creditTaller);
  Grow(upper_, 0, 0, 0, upperTaller);
  Grow(lower_, 0, upperTaller, 0, lineTaller);
  Grow(stage_, 0, upperTaller, 0, lineTaller);
  Grow(counter_, 0, upperTaller, 0, lineTaller);
  Grow(bar_, 0, upperTaller + lineTaller, 0, 0);
  Grow(abort_, 0, upperTaller + lineTaller, 0, 0);
  setFixedSize(width() + wider, height() + upperTaller + lineTaller);
}

void ProgressDialog::BeginStage(std::string_view title, int range) {
  bar_->setRange(0, range > 0 ? range : 0);
  bar_->setValue(0);
  stage_->setText(Q(title));
  counter_->setText(QStringLiteral("0"));
}

void ProgressDialog::SetPosition(int position) {
  bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

void ProgressDialog::Step() {
  // A stepped bar wraps to its start past its end.
  int next = bar_->value() + 1;
  bar_->setValue(next > bar_->maximum() ? bar_->minimum() : next);
}

void ProgressDialog::SetCounter(std::string_view text) { counter_->setText(Q(text)); }

void ProgressDialog::SetDescription(std::string_view text) { description_->setText(Q(text)); }

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Q(texts::kProgramTitle));
  setWindowIcon(ProgramIcon());
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(grey);
  move(kWindowX, kWindowY);
}

ProgressDialog* MainWindow::CreateDialog() {
  if (dialog_ == nullptr) {
    dialog_ = new ProgressDialog(this);
    dialog_->move(0, 0);
    dialog_->show();
    FitToDialog();
  }
  return dialog_;
}

void MainWindow::DestroyDialog() {
  delete dialog_;
  dialog_ = nullptr;
}

void MainWindow::FitToDialog() {
  // The client area is the dialog; the window system adds the frame and the caption.
  setFixedSize(dialog_->size());
  move(kWindowX, kWindowY);
}

void MainWindow::SetTitle(std::string_view title) { setWindowTitle(Q(title)); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeAllowed_) {
    event->accept();
    return;
  }
  event->ignore();
  if (onClose_) onClose_();
}

QIcon ProgramIcon() {
  return platform::DrawnProgramIcon(QColor(0x2f, 0x5d, 0x8a), [](QPainter& painter, double s) {
    // A ridge over a grid of posts, with one post lifted: a mended mesh.
    painter.setPen(QPen(QColor(0xd8, 0xe6, 0xf0), std::max(1.0, s / 32)));
    for (int i = 1; i < 4; ++i) {
      double t = s * i / 4;
      painter.drawLine(QPointF(s * 0.12, t), QPointF(s * 0.88, t));
      painter.drawLine(QPointF(t, s * 0.12), QPointF(t, s * 0.88));
    }
    QPainterPath ridge;
    ridge.moveTo(s * 0.1, s * 0.8);
    ridge.lineTo(s * 0.4, s * 0.35);
    ridge.lineTo(s * 0.55, s * 0.55);
    ridge.lineTo(s * 0.7, s * 0.4);
    ridge.lineTo(s * 0.9, s * 0.8);
    ridge.closeSubpath();
    painter.fillPath(ridge, QColor(0x7a, 0xb0, 0x4e));
    painter.setBrush(QColor(0xff, 0xc8, 0x3c));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(s * 0.4, s * 0.35), s * 0.07, s * 0.07);
  });
}

}  // namespace meshmend
