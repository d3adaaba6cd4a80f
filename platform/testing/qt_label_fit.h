#pragma once
// Test-only: whether a label shows its whole text, measured as the label draws it (its
// font, alignment and word wrap) against its contents rectangle less its margin. Needs a
// QApplication.

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace testing_support {

/// Empty when `label` shows its text whole; else the text and both rectangles, for the
/// failure message.
inline QString LabelCut(const QLabel& label) {
  const QRect contents =
      label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
  const int flags = int(label.alignment()) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
  const QRect drawn = QFontMetrics(label.font()).boundingRect(contents, flags, label.text());
  if (contents.contains(drawn)) return {};
  return QStringLiteral("\"%1\" (%2) is drawn in %3x%4 at %5,%6 but has %7x%8 at %9,%10")
      .arg(label.text(), label.objectName())
      .arg(drawn.width())
      .arg(drawn.height())
      .arg(drawn.x())
      .arg(drawn.y())
      .arg(contents.width())
      .arg(contents.height())
      .arg(contents.x())
      .arg(contents.y());
}

}  // namespace testing_support
