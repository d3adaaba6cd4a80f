// The Qt message boxes on the offscreen platform, answered while they are open: a
// preformatted text keeps its lines and columns, a flowing one goes to a QMessageBox.

#include "platform/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>

#include "platform/testing/qt_label_fit.h"

namespace platform {
namespace {

// Calls `act` on every turn of whatever event loop runs (a modal box's own) until it
// returns true.
class EveryTurn {
 public:
  explicit EveryTurn(std::function<bool()> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (act_()) timer_.stop();
    });
    timer_.start(0);
  }

 private:
  std::function<bool()> act_;
  QTimer timer_;
};

// A usage table lined up with tabs, its first line wider than half of any screen.
constexpr std::string_view kTable =
    "\t\t// format:  ~Cmd=<->[first value (0-5)] [second value - not below(meters)] [third value - for map(meters)]\n"
    "\t\t\t\t[fourth (dec.deg.)]\t[fifth (dec.deg.)]\n"
    "\t\t\t\t~ <\">[path\\name]<\"> \t(one file or another)";

// What a preformatted box showed.
struct Seen {
  QString caption, text;
  bool wraps = true, fixedPitch = false, hasIcon = false;
  QString cut = "not shown";
};

}  // namespace

class QtBackendTest : public QObject {
  Q_OBJECT

 private slots:
  void preformattedTextKeepsItsLinesAndColumns() {
    // Each button set, and the button pressed (none: Escape).
    struct Case {
      MessageButtons buttons;
      QDialogButtonBox::StandardButton press;
      MessageAnswer answer;
    } cases[] = {
        {MessageButtons::Ok, QDialogButtonBox::Ok, MessageAnswer::Ok},
        {MessageButtons::Ok, QDialogButtonBox::NoButton, MessageAnswer::Ok},
        {MessageButtons::OkCancel, QDialogButtonBox::Cancel, MessageAnswer::Cancel},
        {MessageButtons::OkCancel, QDialogButtonBox::NoButton, MessageAnswer::Cancel},
        {MessageButtons::YesNo, QDialogButtonBox::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNo, QDialogButtonBox::No, MessageAnswer::No},
        {MessageButtons::YesNo, QDialogButtonBox::NoButton, MessageAnswer::No},
    };
    for (const Case& c : cases) {
      Seen seen;
      EveryTurn answer([&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return false;
        auto* label = box->findChild<QLabel*>(QStringLiteral("preformattedText"));
        if (label == nullptr) {
          seen.cut = "a box without a preformatted text";
          box->reject();
          return true;
        }
        seen.caption = box->windowTitle();
        seen.text = label->text();
        seen.wraps = label->wordWrap();
        seen.fixedPitch = QFontInfo(label->font()).fixedPitch();
        seen.cut = testing_support::LabelCut(*label);
        if (!box->rect().contains(label->geometry())) seen.cut += "the text leaves the box";
        for (QLabel* other : box->findChildren<QLabel*>())
          if (other != label && !other->pixmap().isNull()) seen.hasIcon = true;
        auto* row = box->findChild<QDialogButtonBox*>();
        if (c.press == QDialogButtonBox::NoButton) {
          box->reject();
        } else {
          row->button(c.press)->click();
        }
        return true;
      });
      QtMessages messages;
      QCOMPARE(messages.Show("Missing arguments", kTable, MessageIcon::Error, c.buttons, MessageText::Preformatted),
               c.answer);
      QCOMPARE(seen.caption, QString("Missing arguments"));
      // Tabs to every 8th column of each line; every word, quote and backslash as written.
      QCOMPARE(seen.text,
               QString(16, ' ') +
                   "// format:  ~Cmd=<->[first value (0-5)] [second value - not below(meters)] [third value - for "
                   "map(meters)]\n" +
                   QString(32, ' ') + "[fourth (dec.deg.)]     [fifth (dec.deg.)]\n" + QString(32, ' ') +
                   "~ <\">[path\\name]<\">     (one file or another)");
      QVERIFY(!seen.wraps);
      QVERIFY(seen.fixedPitch);
      QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut));
      QVERIFY(seen.hasIcon);
    }
  }

  void flowingTextGoesToAMessageBoxAsItIs() {
    QString text;
    EveryTurn answer([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return false;
      text = box->text();
      box->button(QMessageBox::No)->click();
      return true;
    });
    QtMessages qt;
    Messages& messages = qt;
    QCOMPARE(messages.Show("Q", "a\tb\nc", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
    QCOMPARE(text, QString("a\tb\nc"));
  }
};

}  // namespace platform

QTEST_MAIN(platform::QtBackendTest)
#include "qt_backend_test.moc"
