#pragma once
// The room texts take in a label, measured as the label draws them, so that a window laid
// out in dialog units can grow a label whose documented size would cut its text short.
// Needs a QApplication.

#include <QSize>
#include <QString>
#include <vector>

class QFont;
class QLabel;

namespace platform {

/// The size `label` must have to show each of `texts` whole at its present width: the
/// widest and the tallest of them as the label lays them out (a word-wrapped label breaks
/// lines at its width, any other keeps them as written), with the label's frame and
/// margin. For a plain-text label without indent (the default on a label without frame).
QSize TextRoom(const QLabel& label, const std::vector<QString>& texts);

/// A count of `digits` digits, each the widest digit of `font`: as wide as any count of
/// that many digits can be.
QString WidestCount(const QFont& font, int digits);

}  // namespace platform
