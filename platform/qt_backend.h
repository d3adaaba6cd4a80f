#pragma once
// Qt 6 back ends of the message and folder interfaces. Need a QApplication.

#include "platform/folder_chooser.h"
#include "platform/messages.h"

class QWidget;

namespace platform {

/// Modal QMessageBox boxes, parented to `parent` when given.
class QtMessages final : public Messages {
 public:
  explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                     MessageButtons buttons) override;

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

}  // namespace platform
