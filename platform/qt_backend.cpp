#include "platform/qt_backend.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace platform {

static QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

MessageAnswer QtMessages::Show(std::string_view caption, std::string_view text, MessageIcon icon,
                               MessageButtons buttons) {
  QMessageBox box(parent_);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
  }
}

std::optional<std::string> QtFolderChooser::Choose(std::string_view title, std::string_view start) {
  QString dir = QFileDialog::getExistingDirectory(parent_, Q(title), Q(start));
  if (dir.isEmpty()) return std::nullopt;
  return dir.toStdString();
}

}  // namespace platform
