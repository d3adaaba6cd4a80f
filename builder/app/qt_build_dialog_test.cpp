// The Qt dialog on the offscreen platform, driven as a user would: buttons clicked,
// message boxes and the directory dialog answered while they are open.

#include "builder/app/qt_build_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "builder/app/app_texts.h"
#include "builder/app/theater_build_job.h"
#include "builder/build_texts.h"
#include "platform/testing/qt_label_fit.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "tools/theater_fixture.h"

namespace lodforge {
namespace {

// The length goes along with the pointer because a string_view need not end in a null character;
// the bytes are read as UTF-8.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A fixture that can't be made ends the whole test program through qFatal. QVERIFY would not do
// here: it leaves with a plain return, which a function returning a string can't have.
std::string MakeFixture(const std::string& dir, int blocks = 4) {
  fixtures::MakeTheaterOptions options;
  options.dir = dir;
  options.blocks = blocks;
  std::string error;
  if (!fixtures::MakeTheater(options, &error)) qFatal("fixture: %s", error.c_str());
  return dir;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The dialog as the program wires it, with a scripted registry and chooser by default.
struct Harness {
  // Members are built in the order they are declared: the job needs view.Messages() and the dialog
  // needs both, so the view comes first and is destroyed after them.
  QtBuildDialog view;
  TheaterBuildJob job{view.Messages()};
  BuildDialog dialog{view, job};
  platform::MapRegistry registry;
  platform::ScriptedChooser scripted;

  // Initialise can run a folder chooser to its end inside this constructor. A test that passes a
  // real chooser must therefore have its EveryTurn running before it makes the Harness, or nothing
  // would answer the open dialog.
  explicit Harness(std::vector<std::string_view> args, platform::FolderChooser* chooser = nullptr) {
    view.Attach(dialog);
    dialog.ApplyCommandLine(builder::ParseBuilderCommandLine(args));
    if (chooser == nullptr) chooser = &scripted;
    dialog.Initialise(registry, platform::PathMapper("/no-prefix"), *chooser);
  }
};

// Calls `act` on every turn of whatever event loop runs (the dialog's own, a pump inside
// a build, a modal box) until it returns true.
class EveryTurn {
 public:
  // The connected lambda holds `this`, so the object must stay where it was made; its QTimer
  // member already rules out copying.
  explicit EveryTurn(std::function<bool()> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (act_()) timer_.stop();
    });
    // A zero interval fires each time the running loop has handled its pending events. Nested
    // loops count too, so the callback still runs while the exec() of a modal box blocks the code
    // that opened it.
    timer_.start(0);
  }
  // Only a true result from the callback stops the timer, so an idle timer means the awaited
  // moment came and was handled.
  bool Done() const { return !timer_.isActive(); }

 private:
  // Declared before the timer and so destroyed after it: the timer can't fire into a function that
  // is already gone.
  std::function<bool()> act_;
  QTimer timer_;
};

// Every text each label of the dialog shows: the pass text's check, pass titles and
// failure; the counters at counts up to the largest they hold (an int of thumbnails, an
// unsigned 32-bit number of far tiles).
struct LabelTexts {
  const char* label;
  std::function<void(QtBuildDialog&, const std::string&)> show;
  std::vector<std::string> texts;
};

std::vector<LabelTexts> EveryLabelsTexts() {
  auto counts = [](std::string_view format, std::initializer_list<const char*> values) {
    // The values are ready-made text, so 4294967295 needs no integer type here. Each counter gets
    // two ten-digit values, such as 2147483647 and 1999999999, because in a proportional font the
    // largest number need not be the widest.
    std::vector<std::string> all;
    for (const char* value : values) all.push_back(platform::FormatText(format, {value}));
    return all;
  };
  return {
      {"pass text", [](QtBuildDialog& view, const std::string& text) { view.SetPassText(text); },
       {std::string(kCheckFilesTitle), std::string(builder::kGenerateLevel1), std::string(builder::kNormalsLevel1),
        std::string(builder::kGenerateLevel0), std::string(builder::kNormalsLevel0),
        std::string(builder::kGenerateLevel3), std::string(builder::kNormalsLevel3),
        std::string(builder::kGenerateLevel4), std::string(builder::kNormalsLevel4),
        std::string(builder::kGenerateLevel5), std::string(builder::kNormalsLevel5), std::string(kFailedText)}},
      {"thumbnail counter",
       [](QtBuildDialog& view, const std::string& text) {
         view.SetCounterText(platform::ProgressField::Counter, text);
       },
       counts(builder::kTexturesCounter, {"0", "65535", "2147483647", "1999999999"})},
      {"far-tile counter",
       [](QtBuildDialog& view, const std::string& text) {
         view.SetCounterText(platform::ProgressField::SecondCounter, text);
       },
       counts(builder::kFarTileCounter, {"0", "65535", "4294967295", "3999999999"})},
  };
}

// Empty when every label of `view` shows its text whole, else what is cut.
QString CutLabels(const QtBuildDialog& view) {
  QString cut;
  // The findings for the four labels are joined, so the result is empty only when each label gave
  // an empty one.
  for (const QLabel* label : {view.DirectoryLabel(), view.PassText(), view.TexturesCounter(), view.FarTileCounter()})
    cut += testing_support::LabelCut(*label);
  return cut;
}

// Shows every text of every label; empty when each was shown whole, else the first cut.
QString FirstCutText(QtBuildDialog& view) {
  // The dialog is checked as it stands first, before any text is replaced, because the directory
  // label gets no other text in the loops below.
  if (QString cut = CutLabels(view); !cut.isEmpty()) return cut;
  // The field is a line edit, not a label, so CutLabels does not cover it; a height below its size
  // hint counts as cut.
  if (view.DirectoryField()->height() < view.DirectoryField()->sizeHint().height()) return "the directory field";
  for (const LabelTexts& label : EveryLabelsTexts()) {
    for (const std::string& text : label.texts) {
      label.show(view, text);
      // All four labels are checked after each change, not just the one that was set, so a text
      // that squeezes a neighbour is found too. The last text of a label stays up while the next
      // label is tried.
      if (QString cut = CutLabels(view); !cut.isEmpty()) return QString(label.label) + ": " + cut;
    }
  }
  return {};
}

// Empty when no two controls overlap and all lie in the dialog, else the first that does not.
QString Misplaced(const QtBuildDialog& view) {
  const std::vector<std::pair<QString, QWidget*>> apart{
      {"Create", view.CreateButton()},         {"Cancel", view.CancelButton()},
      {"directory label", view.DirectoryLabel()}, {"directory field", view.DirectoryField()},
      {"pass text", view.PassText()},          {"far-tile counter", view.FarTileCounter()},
      {"thumbnail counter", view.TexturesCounter()}, {"bar", view.ProgressBar()},
      {"about entry", view.AboutButton()},     {"animation", view.Animation()}};
  for (std::size_t i = 0; i < apart.size(); ++i) {
    // geometry() is relative to a widget's parent while rect() is in the dialog's own coordinates,
    // so the test relies on each control being a direct child of the dialog.
    if (!view.rect().contains(apart[i].second->geometry())) return apart[i].first + " leaves the dialog";
    // Starting at i + 1 compares each pair once, 45 pairs for the ten controls. Controls that
    // merely touch pass: a rectangle 10 wide at x = 0 covers 0 to 9 and does not intersect one
    // that starts at 10.
    for (std::size_t j = i + 1; j < apart.size(); ++j)
      if (apart[i].second->geometry().intersects(apart[j].second->geometry()))
        return apart[i].first + " overlaps " + apart[j].first;
  }
  return {};
}

// Empty when both lines of the about box show whole and apart from its OK button.
QString AboutCut(const AboutBox& box) {
  QString cut;
  // Labels and buttons are found by type at any depth, so a line added to the box is checked
  // without a change here. The findings are joined, not cut off at the first.
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // the icon
    cut += testing_support::LabelCut(*label);
    if (!box.rect().contains(label->geometry())) cut += label->objectName() + " leaves the box";
    for (const QPushButton* button : box.findChildren<QPushButton*>())
      if (button->geometry().intersects(label->geometry())) cut += label->objectName() + " overlaps OK";
  }
  return cut;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Each slot makes its own dialog, and those
// that touch files work in their own TempDir, so none relies on what another left. A failing
// QVERIFY or QCOMPARE returns from the slot at once, which is why cleanup has to come before the
// checks.
class QtBuildDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheResourcesLook() {
    Harness h({"/some/theater"});
    QCOMPARE(h.view.windowTitle(), Q(kDialogCaption));
    QVERIFY(!h.view.windowIcon().isNull());
    QCOMPARE(h.view.CreateButton()->text(), Q(kCreateButton));
    QVERIFY(h.view.CreateButton()->isDefault());
    QCOMPARE(h.view.CancelButton()->text(), Q(kCancelButton));
    QCOMPARE(h.view.DirectoryField()->text(), QString("/some/theater"));
    QVERIFY(h.view.DirectoryField()->isReadOnly());
    QVERIFY(h.view.ProgressBar()->isHidden());
    QVERIFY(h.view.Animation()->isHidden());
    QVERIFY(h.view.PassText()->text().isEmpty());
    // With the directory given as an argument, Initialise has no reason to ask the chooser.
    QVERIFY(h.scripted.requests.empty());
  }

  void everyLabelShowsEachTextWhole() {
    // The application's font, then others that need more room across or down.
    const QFont original = QApplication::font();
    QFont large = original;
    large.setPointSize(15);
    QFont bold = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    bold.setPointSize(12);
    bold.setBold(true);
    for (const QFont& font : {original, QFontDatabase::systemFont(QFontDatabase::FixedFont), large, bold}) {
      // Set before the dialog and the about box are made, so that both are laid out with this
      // font.
      QApplication::setFont(font);
      Harness h({"/some/theater"});
      const QString cut = FirstCutText(h.view);
      // Runs on the view as FirstCutText left it, so when no text was cut the counters hold their
      // last ten-digit values and the pass text the failure.
      const QString misplaced = Misplaced(h.view);
      AboutBox about;
      const QString aboutCut = AboutCut(about);
      // The font goes back before the checks, since a failing QVERIFY2 leaves the slot and later
      // tests would then run with the wrong font. That is also why the findings are kept as
      // strings first.
      QApplication::setFont(original);
      QVERIFY2(cut.isEmpty(), qPrintable(font.toString() + ": " + cut));
      QVERIFY2(misplaced.isEmpty(), qPrintable(font.toString() + ": " + misplaced));
      QVERIFY2(aboutCut.isEmpty(), qPrintable(font.toString() + ": " + aboutCut));
    }
  }

  void createRunsTheBuildAndCloses() {
    TempDir temp;
    const std::string dir = MakeFixture(temp / "theater");
    Harness h({dir});
    bool sawBuild = false;
    EveryTurn watch([&] {
      // Seen from a pump inside the build: everything a build shows is up.
      if (h.dialog.State() == DialogState::Building && h.view.PassText()->text() == Q(builder::kGenerateLevel3)) {
        // The watch ends at the first turn that shows this pass, whether or not all of these hold;
        // if one does not, sawBuild stays false and the check after exec() fails.
        sawBuild = h.view.ProgressBar()->isVisible() && h.view.Animation()->isVisible() &&
                   h.view.Animation()->Playing() && !h.view.CreateButton()->isEnabled() &&
                   h.view.FarTileCounter()->text().startsWith("fbm: ");
        return true;
      }
      return false;
    });
    // exec() blocks until the dialog closes, so the click is queued beforehand and delivered once
    // the loop runs.
    QTimer::singleShot(0, h.view.CreateButton(), &QPushButton::click);
    QCOMPARE(h.view.exec(), int(QDialog::Accepted));
    QVERIFY(sawBuild);
    QCOMPARE(h.dialog.ExitCode(), 0);
    QVERIFY(Exists(dir + "/terrain/theater.l0"));
    QVERIFY(Exists(dir + "/terrain/theater.l5"));
    QVERIFY(Exists(dir + "/texture/farTiles.raw"));
  }

  void autoStartsOnceTheDialogIsUp() {
    TempDir temp;
    const std::string dir = MakeFixture(temp / "theater");
    Harness h({"/auto", dir});
    // Posted, not run: nothing is built before the dialog's loop takes the message.
    QVERIFY(!Exists(dir + "/terrain/theater.l1"));
    // No click is queued here: exec() can return Accepted only because /auto started the build by
    // itself.
    QCOMPARE(h.view.exec(), int(QDialog::Accepted));
    QVERIFY(Exists(dir + "/terrain/theater.l5"));
  }

  void cancelWhileIdleCloses() {
    TempDir temp;
    const std::string dir = MakeFixture(temp / "theater");
    Harness h({dir});
    QTimer::singleShot(0, h.view.CancelButton(), &QPushButton::click);
    QCOMPARE(h.view.exec(), int(QDialog::Rejected));
    // Closing an idle dialog is no error: the dialog's result is Rejected, yet the program's exit
    // code stays 0.
    QCOMPARE(h.dialog.ExitCode(), 0);
    QVERIFY(!Exists(dir + "/terrain/theater.l1"));
  }

  void cancelDuringABuildStopsItAndASecondCancelCloses() {
    TempDir temp;
    const std::string dir = MakeFixture(temp / "theater");
    Harness h({dir});
    bool firstCancel = false, failedLook = false;
    // One timer serves two stages. The first Cancel is clicked when the level 0 title shows, and
    // returning false keeps the timer going; the second stage then waits for the Failed state,
    // looks at the dialog and clicks Cancel again, which lets exec() return.
    EveryTurn watch([&] {
      if (!firstCancel && h.view.PassText()->text() == Q(builder::kGenerateLevel0)) {
        h.view.CancelButton()->click();
        firstCancel = true;
        return false;
      }
      if (firstCancel && h.dialog.State() == DialogState::Failed) {
        // Back in the dialog's own loop: the build has stopped and the dialog stays open.
        failedLook = h.view.isVisible() && h.view.PassText()->text() == Q(kFailedText) &&
                     !h.view.CreateButton()->isEnabled() && h.view.Animation()->isHidden();
        h.view.CancelButton()->click();
        return true;
      }
      return false;
    });
    QTimer::singleShot(0, h.view.CreateButton(), &QPushButton::click);
    QCOMPARE(h.view.exec(), int(QDialog::Rejected));
    QVERIFY(firstCancel);
    QVERIFY(failedLook);
    // A build stopped by the user still gives 0, unlike the file error in the next test, which
    // gives 1.
    QCOMPARE(h.dialog.ExitCode(), 0);
    // Nothing of the stopped build is kept, not even the level finished before the Cancel.
    QVERIFY(!Exists(dir + "/terrain/theater.o1"));
    QVERIFY(!Exists(dir + "/terrain/theater.l3"));
    // Walks the subfolders as well, so a leftover temporary is found wherever it lies below the
    // theater.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      QVERIFY(!entry.path().filename().string().starts_with(".tmp-"));
  }

  void aFileErrorShowsItsBoxAndQuitsWithExitCodeOne() {
    TempDir temp;
    const std::string dir = MakeFixture(temp / "theater");
    // Removed after the fixture is complete, so this is the one file the build lacks.
    std::filesystem::remove(dir + "/texture/texture.bin");
    Harness h({dir});
    QString caption, text;
    EveryTurn answer([&] {
      // While exec() runs, the build dialog can itself be the active modal widget. The cast gives
      // null for it, so the callback keeps waiting until the message box is on top.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return false;
      // Caption and text are copied out before accept(), because the box may be gone once it has
      // been answered.
      caption = box->windowTitle();
      text = box->text();
      box->accept();
      return true;
    });
    QTimer::singleShot(0, h.view.CreateButton(), &QPushButton::click);
    h.view.exec();
    QCOMPARE(caption, Q(kProgramName));
    QCOMPARE(text, Q(platform::FormatText(kNoTextureBin, {dir + "/texture/texture.bin"})));
    QCOMPARE(h.view.PassText()->text(), Q(kFailedText));
    QCOMPARE(h.dialog.ExitCode(), 1);
    QVERIFY(!h.view.isVisible());
  }

  void chooserCancelKeepsTheDirectory() {
    TempDir temp;
    const std::string registryDir = temp / "from-registry";
    std::filesystem::create_directories(registryDir);
    QString title, startedIn;
    // Must be running before Initialise below, which opens the chooser and returns only after it
    // is answered.
    EveryTurn answer([&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (chooser == nullptr) return false;
      title = chooser->windowTitle();
      startedIn = chooser->directory().absolutePath();
      chooser->reject();
      return true;
    });
    platform::QtFolderChooser folders;
    // Wired by hand in the same order as Harness. Harness calls Initialise in its constructor,
    // which would leave no moment to put the directory into the registry first.
    QtBuildDialog view;
    TheaterBuildJob job(view.Messages());
    BuildDialog dialog(view, job);
    view.Attach(dialog);
    platform::MapRegistry registry;
    registry.Set(std::string(kRegistryKey), std::string(kRegistryTheaterDir), registryDir);
    dialog.ApplyCommandLine(builder::ParseBuilderCommandLine({"/auto"}));
    dialog.Initialise(registry, platform::PathMapper("/no-prefix"), folders);
    // Checked first: had no chooser opened, the title and start folder would be empty and the next
    // failures misleading.
    QVERIFY(answer.Done());
    QCOMPARE(title, Q(kChooserTitle));
    QCOMPARE(startedIn, QString::fromStdString(registryDir));
    QCOMPARE(dialog.TheaterDir(), registryDir);
    QCOMPARE(view.DirectoryField()->text(), QString::fromStdString(registryDir));
  }

  void chooserSelectWritesTheDirectory() {
    TempDir temp;
    const std::string picked = temp / "picked";
    std::filesystem::create_directories(picked);
    EveryTurn answer([&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (chooser == nullptr) return false;
      chooser->setDirectory(QString::fromStdString(picked));
      // QFileDialog declares accept() as protected, so it can't be called through this pointer;
      // invoking it by name goes through the meta-object instead.
      QMetaObject::invokeMethod(chooser, "accept");
      return true;
    });
    platform::QtFolderChooser folders;
    // No argument and an empty registry leave the chooser as the only source of a directory.
    Harness h({}, &folders);
    QVERIFY(answer.Done());
    QCOMPARE(h.dialog.TheaterDir(), picked);
    QCOMPARE(h.view.DirectoryField()->text(), QString::fromStdString(picked));
  }

  void aboutBoxShowsTheVersion() {
    Harness h({"/some/theater"});
    QCOMPARE(h.view.AboutButton()->text(), Q(kAboutMenuEntry));
    QString title;
    bool versionLine = false;
    EveryTurn answer([&] {
      // dynamic_cast works whether or not AboutBox has a Q_OBJECT macro of its own, which
      // qobject_cast would require.
      auto* box = dynamic_cast<AboutBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return false;
      title = box->windowTitle();
      for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == Q(kAboutVersionLine)) versionLine = true;
      box->accept();
      return true;
    });
    QTimer::singleShot(0, h.view.AboutButton(), &QPushButton::click);
    // Queued behind the About click; without it exec() would never return, as nothing else here
    // closes the dialog.
    QTimer::singleShot(0, h.view.CancelButton(), &QPushButton::click);
    QCOMPARE(h.view.exec(), int(QDialog::Rejected));
    QCOMPARE(title, Q(kAboutCaption));
    QVERIFY(versionLine);
  }

 private:
  using TempDir = testing_support::TempDir;
};

}  // namespace lodforge

// Supplies main(), which makes the application object and runs the slots. The .moc file included
// below is needed because a Q_OBJECT class defined in a .cpp has no header from which its
// meta-object code could be built separately.
QTEST_MAIN(lodforge::QtBuildDialogTest)
#include "qt_build_dialog_test.moc"
