#include "platform/qt_text_room.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace platform {

QSize TextRoom(const QLabel& label, const std::vector<QString>& texts) {
  // The label draws inside its contents less its margin.
  const int margin = label.margin();
  const QRect contents = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  // Measured from the top left: a text centred in a huge rectangle would come out a pixel
  // wider, rounded out on both sides.
  const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
  // Only a wrapping label is held to its width; room below it is unbounded either way.
  const int width = label.wordWrap() ? std::max(1, contents.width()) : QWIDGETSIZE_MAX / 2;
  const QFontMetrics metrics(label.font());
  QSize room(0, 0);
  for (const QString& text : texts) {
    const QRect drawn = metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX / 2), flags, text);
    room = room.expandedTo(drawn.size());
  }
  return room + QSize(label.width() - contents.width(), label.height() - contents.height());
}

QString WidestCount(const QFont& font, int digits) {
  const QFontMetrics metrics(font);
  QChar widest = u'0';
  for (char16_t digit = u'1'; digit <= u'9'; ++digit)
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
  return QString(std::max(digits, 1), widest);
}

}  // namespace platform
