// The room texts take in a label, on the offscreen platform: a label given that room shows
// each text whole, one pixel less cuts the widest or the tallest.

#include "platform/qt_text_room.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <vector>

#include "platform/testing/qt_label_fit.h"

namespace platform {

class QtTextRoomTest : public QObject {
  Q_OBJECT

 private slots:
  void aLabelGivenTheRoomShowsEveryTextWhole() {
    const std::vector<QString> texts{"Building L0 Matrix - Sections:", "Calculating L5 Normals - Tiles:",
                                     "short", "Replacing all current theater elevations with user\n hirez\n "
                                              "elevations and recalculating normals."};
    struct Case {
      const char* name;
      Qt::Alignment alignment;
      bool wordWrap;
      int margin;
      QFont font;
    } cases[] = {
        {"one line, centred", Qt::AlignHCenter | Qt::AlignTop, false, 0, QFont()},
        {"one line, right, centred down", Qt::AlignRight | Qt::AlignVCenter, false, 0, QFont()},
        {"one line, with a margin", Qt::AlignLeft | Qt::AlignVCenter, false, 4, QFont()},
        {"wrapped, centred", Qt::AlignHCenter | Qt::AlignTop, true, 0, QFont()},
        {"wrapped, with a margin", Qt::AlignLeft | Qt::AlignTop, true, 3, QFont()},
        {"wrapped, fixed pitch", Qt::AlignHCenter | Qt::AlignVCenter, true, 0,
         QFontDatabase::systemFont(QFontDatabase::FixedFont)},
    };
    for (const Case& c : cases) {
      QLabel label;
      label.setFont(c.font);
      label.setAlignment(c.alignment);
      label.setWordWrap(c.wordWrap);
      label.setMargin(c.margin);
      label.setGeometry(0, 0, 150, 10);  // too small for any of them
      const QSize room = TextRoom(label, texts);
      // A wrapped label keeps its width and needs the height; any other needs the width.
      if (c.wordWrap) {
        QCOMPARE(room.width() <= 150, true);
        label.resize(150, room.height());
      } else {
        label.resize(room);
      }
      for (const QString& text : texts) {
        label.setText(text);
        const QString cut = testing_support::LabelCut(label);
        QVERIFY2(cut.isEmpty(), qPrintable(QString(c.name) + ": " + cut));
      }
      // One pixel less in the dimension that was measured cuts the text that needed it.
      label.resize(label.width() - (c.wordWrap ? 0 : 1), label.height() - (c.wordWrap ? 1 : 0));
      bool anyCut = false;
      for (const QString& text : texts) {
        label.setText(text);
        anyCut = anyCut || !testing_support::LabelCut(label).isEmpty();
      }
      QVERIFY2(anyCut, c.name);
    }
  }

  void theWidestCountIsAsWideAsAnyCount() {
    for (const QFont& font : {QFont(), QFontDatabase::systemFont(QFontDatabase::FixedFont), QFont("Serif", 13)}) {
      const QFontMetrics metrics(font);
      const QString widest = WidestCount(font, 10);
      QCOMPARE(widest.size(), 10);
      for (QChar digit : QString("0123456789"))
        QVERIFY(metrics.horizontalAdvance(widest) >= metrics.horizontalAdvance(QString(10, digit)));
      QVERIFY(metrics.horizontalAdvance(widest) >= metrics.horizontalAdvance("4294967295"));
    }
    QCOMPARE(WidestCount(QFont(), 0).size(), 1);
  }
};

}  // namespace platform

QTEST_MAIN(platform::QtTextRoomTest)
#include "qt_text_room_test.moc"
