/*
 * Shows messages, folder choices and drawn icons through Qt widgets, translating between the
 * platform's own enums and UTF-8 strings and Qt's types. A message takes one of two routes: plain
 * text goes to a QMessageBox, preformatted text to a hand-built dialog. Both routes share the
 * button mapping and end in Answer, which turns the pressed Qt button back into a MessageAnswer.
 * The calls that open a dialog block until it closes.
 */
#include "platform/qt_backend.h"

#include <QDialog>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QMessageBox>
#include <QString>
#include <QStyle>

#include "platform/text_util.h"

namespace platform {

// Passes the length along, so the view needs no terminating null.
static QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
  }
  // Reached just for a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new one is not handled.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The icon QMessageBox shows for `icon`, at the size the style gives message boxes.
QPixmap StandardPixmap(const QWidget& box, MessageIcon icon) {
  // None falls back to the information picture, though ExecPreformatted does not ask for a picture
  // in that case.
  QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
  switch (icon) {
    case MessageIcon::None:
    case MessageIcon::Information: break;
    case MessageIcon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case MessageIcon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
    case MessageIcon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
  }
  const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  return box.style()->standardIcon(pixmap, nullptr, &box).pixmap(side, side);
}

MessageAnswer Answer(int button) {
  switch (button) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Takes Ok and any button not listed above, so a new button set needs its own case here.
    default: return MessageAnswer::Ok;
  }
}

// A box whose text keeps its lines. QMessageBox turns word wrap on for any text wider than
// half the screen, so a usage table would break mid-column there; this box instead grows
// to its text.
int ExecPreformatted(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                     MessageButtons buttons) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("preformattedBox"));
  box.setWindowTitle(caption);
  auto* grid = new QGridLayout(&box);
  // Holds the dialog at its layout's size hint: it grows with the text and the user cannot resize
  // it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setHorizontalSpacing(12);
  if (icon != MessageIcon::None) {
    // Widgets made with `new` belong to `box`, which deletes them when it leaves scope.
    auto* picture = new QLabel(&box);
    picture->setPixmap(StandardPixmap(box, icon));
    grid->addWidget(picture, 0, 0, Qt::AlignTop);
  }
  auto* label = new QLabel(&box);
  label->setObjectName(QStringLiteral("preformattedText"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setText(text);
  grid->addWidget(label, 0, 1);
  auto* row = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(BoxButtons(buttons))), &box);
  grid->addWidget(row, 1, 0, 1, 2);
  // The answer if the box closes without a click: Ok for a lone Ok, No for Yes/No, Cancel for
  // Ok/Cancel.
  int pressed = buttons == MessageButtons::Ok ? QMessageBox::Ok
                : buttons == MessageButtons::YesNo ? QMessageBox::No
                                                   : QMessageBox::Cancel;  // Escape, the close box
  QObject::connect(row, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
    pressed = int(row->standardButton(button));
    // Every button accepts, even No and Cancel, because the answer travels in `pressed` and exec's
    // own result is ignored. The lambda may hold references to locals since exec returns before
    // they go.
    box.accept();
  });
  box.exec();
  return pressed;
}

}  // namespace

MessageAnswer QtMessages::Show(std::string_view caption, std::string_view text, MessageIcon icon,
                               MessageButtons buttons, MessageText style) {
  if (style == MessageText::Preformatted)
    // Tabs drawn by a label stop at its own pixel stops, not at character columns.
    return Answer(ExecPreformatted(parent_, Q(caption), Q(ExpandTabs(text)), icon, buttons));
  QMessageBox box(parent_);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  box.setIcon(BoxIcon(icon));
  box.setStandardButtons(BoxButtons(buttons));
  return Answer(box.exec());
}

std::optional<std::string> QtFolderChooser::Choose(std::string_view title, std::string_view start) {
  QString dir = QFileDialog::getExistingDirectory(parent_, Q(title), Q(start));
  // An empty string is how Qt reports a cancelled dialog.
  if (dir.isEmpty()) return std::nullopt;
  return dir.toStdString();
}

QIcon DrawnProgramIcon(const QColor& frame, const std::function<void(QPainter&, double side)>& draw) {
  QIcon icon;
  // One picture is drawn per size instead of scaling a single one, so `draw` runs five times and
  // must work from the side it is given.
  for (int size : {16, 24, 32, 48, 64}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPainterPath rounded;
    // The half-pixel inset keeps the frame inside the image: at size 16 it spans 0.5 to 15.5 with
    // a corner radius of 2.4.
    rounded.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.15, s * 0.15);
    painter.fillPath(rounded, frame);
    draw(painter, s);
    // Ends painting before the image is converted, so the pixmap is taken from a finished picture.
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace platform
