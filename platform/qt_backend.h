#pragma once
// Qt 6 back ends of the message and folder interfaces. Need a QApplication.

#include <functional>

#include "platform/folder_chooser.h"
#include "platform/messages.h"

class QColor;
class QIcon;
class QPainter;
class QWidget;

namespace platform {

/// Modal QMessageBox boxes, parented to `parent` when given.
class QtMessages final : public Messages {
 public:
  explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  /// A preformatted text is shown with its tabs expanded, in the fixed-pitch system
  /// font, without word wrap.
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon, MessageButtons buttons,
                     MessageText style) override;

 private:
  QWidget* parent_;
};

/// A directory dialog.
class QtFolderChooser final : public FolderChooser {
 public:
  explicit QtFolderChooser(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;

 private:
  QWidget* parent_;
};

/// A program icon drawn in code at the usual sizes: a rounded square of `frame`, then
/// `draw(painter, side)` over it, antialiased.
QIcon DrawnProgramIcon(const QColor& frame, const std::function<void(QPainter&, double side)>& draw);

}  // namespace platform
