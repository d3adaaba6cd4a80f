// The Qt front end under Qt Test on the offscreen platform: the dialog's controls, the
// stage texts as a run goes through its levels, Abort and Close ending the run before the
// level in hand is written, an Abort before the start timer, and the window's events
// handled while the long passes of a large level run, an Abort among them ending the run
// at once.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QtTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/qt_front_end.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/theater_discovery.h"
#include "platform/testing/qt_label_fit.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/testing/file_states.h"
#include "tools/elev/elev_fixture.h"
#include "tools/theater_fixture.h"

namespace fs = std::filesystem;
namespace texts = elevtool::texts;

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string Stage(std::string_view format, int level) { return platform::FormatText(format, {std::to_string(level)}); }

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

Milliseconds Since(Clock::time_point from, Clock::time_point to = Clock::now()) {
  return std::chrono::duration_cast<Milliseconds>(to - from);
}

struct Theater {
  testing_support::TempDir dir;
  std::string path = dir / "th";
  std::string original = dir / "original";

  bool Make() {
    fixtures::MakeTheaterOptions options;
    options.dir = path;
    options.blocks = 8;
    options.allLevels = true;
    std::string error;
    if (!fixtures::MakeTheater(options, &error)) return false;
    fs::copy(path + "/terrain", original);
    return true;
  }
  bool Unchanged(int level) const {
    std::string name = "/theater.l" + std::to_string(level);
    return testing_support::ReadBytes(path + "/terrain" + name) == testing_support::ReadBytes(original + name);
  }
};

// One run of the program's start-up on a Qt front end whose stage changes are watched.
struct QtRun {
  platform::MapRegistry registry;
  std::string winePrefix = "/no-prefix";
  platform::RecordingMessages jobBoxes;
  meshmend::QtFrontEnd frontEnd;
  std::vector<std::string> stages;
  int exitCode = -1;

  explicit QtRun(std::function<void(QtRun&, const std::string&)> onStage = {}) {
    frontEnd.SetStartDelay(std::chrono::milliseconds(0));
    frontEnd.SetJobMessages(&jobBoxes);
    frontEnd.SetStageObserver([this, onStage](const std::string& stage) {
      stages.push_back(stage);
      if (onStage) onStage(*this, stage);
    });
  }
  meshmend::ProgressDialog* Dialog() const { return frontEnd.Window()->Dialog(); }
  void Run(const std::string& line) {
    meshmend::StartupEnvironment environment{registry, platform::PathMapper(winePrefix), "/"};
    exitCode = meshmend::RunMeshmend(line, frontEnd, environment);
  }
  void Run(const meshmend::CommandLine& command) {
    meshmend::StartupEnvironment environment{registry, platform::PathMapper("/no-prefix"), "/"};
    exitCode = meshmend::RunMeshmend(command, frontEnd, environment);
  }
};

/// The registry's current theater, whose level 0 takes a good part of a second to load on
/// one thread, a DED whose cells cover it and a saved elevation file of level 0's posts.
struct LargeTheater {
  testing_support::TempDir dir;
  std::string prefix = dir / "prefix";
  std::string path = prefix + "/dosdevices/c:/Sim/terrdata/Fixture";
  std::string ded = dir / "area.ded";
  std::string saved = dir / "saved.dat";

  bool Make() {
    fixtures::MakeTheaterOptions options;
    options.dir = path;
    options.blocks = 64;  // level 0: 256 blocks a side
    options.allLevels = true;
    std::string error;
    if (!fixtures::MakeTheater(options, &error)) return false;
    elev_fixtures::DedOptions cells;  // 35N to 38N, 124E to 129E
    cells.south = 35, cells.west = 124, cells.latitudeCells = 3, cells.longitudeCells = 5;
    cells.pattern = elev_fixtures::DedPattern::Relief;
    if (!elev_fixtures::WriteDed(cells, ded, &error)) return false;
    std::vector<std::uint8_t> flat(2u * 4096 * 4096);  // 100 m at every post
    for (std::size_t i = 0; i < flat.size(); i += 2) flat[i] = 100;
    testing_support::WriteBytes(saved, flat);
    return true;
  }
  /// Makes it the current theater of `run`.
  void Register(QtRun& run) const {
    const std::string key(elevtool::kBaseKey);
    run.registry.Set(key + "\\4.0", "curTheater", "Fixture");
    run.registry.Set(key + "\\Vantor", "baseDir", "C:\\Sim");
    run.winePrefix = prefix;
  }
  std::string NormalsLine() const { return ""; }
  std::string ElevationLine() const { return "~Elev=0 ~" + ded; }
  std::string UpdateLine() const { return "~Update ~" + saved; }
};

/// Asks the passes for one thread while alive, so that each runs long on the worker.
class OneThread {
 public:
  OneThread() : had_(qEnvironmentVariableIsSet(kName)), before_(qgetenv(kName)) { qputenv(kName, "1"); }
  ~OneThread() { had_ ? qputenv(kName, before_) : qunsetenv(kName); }

 private:
  static constexpr const char* kName = "THEATER_THREADS";
  bool had_;
  QByteArray before_;
};

/// The window thread's event loop as a 20 ms timer sees it: the longest wait between two
/// ticks, by each stage that was shown in that wait.
class TickWatch {
 public:
  TickWatch() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      shown_.push_back(stage_);
      for (const std::string& stage : shown_) {
        Milliseconds& longest = longest_[stage];
        longest = std::max(longest, Since(last_, now));
      }
      shown_.clear();
      last_ = now;
    });
    last_ = Clock::now();
    timer_.start();
  }
  void Stage(const std::string& stage) {
    shown_.push_back(stage_);
    stage_ = stage;
  }
  Milliseconds Longest(const std::string& stage) const {
    auto found = longest_.find(stage);
    return found == longest_.end() ? Milliseconds(0) : found->second;
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  std::string stage_;
  std::vector<std::string> shown_;  // the stages since the last tick
  std::map<std::string, Milliseconds> longest_;
};

// Far above what a free event loop waits between two 20 ms ticks, also under sanitizers
// and a parallel test run, and far below what one of the passes takes on the window thread.
constexpr Milliseconds kLongestTickGap{400};
// How long after a stage begins its Abort is clicked, and the most the run may then take
// to end (a pass sees the stop within a fifth of a second; the rest is margin).
constexpr Milliseconds kIntoTheStage{30};
constexpr Milliseconds kAbortEndsWithin{1000};

}  // namespace

class QtFrontEndTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void dialogHoldsItsControls();
  void everyLabelShowsEachTextWhole();
  void stageTextsFollowTheRun();
  void abortOrCloseStopsTheRun();
  void abortBeforeTheStartTimerRunsNoJob();
  void theBmpUsageIsShownAsWritten();
  void aCaseNoteFollowsTheBoxOfARunThatFailsOnItsPath();
  void subcommandExitCodesTellHowTheRunEnded();
  void theWindowHandlesItsEventsThroughEveryStage();
  void abortInTheMiddleOfALongPassEndsTheRunAtOnce();
};

void QtFrontEndTest::dialogHoldsItsControls() {
  meshmend::MainWindow window;
  meshmend::ProgressDialog* dialog = window.CreateDialog();
  QCOMPARE(dialog->AbortButton()->text(), Q(texts::kAbortButton));
  QCOMPARE(dialog->Description()->text(), Q(texts::kInitialDescription));
  QCOMPARE(dialog->UpperFrame()->title(), Q(texts::kDialogFrameTitle));
  QCOMPARE(dialog->TitleText()->text(), Q(texts::kDialogTitleText));
  QCOMPARE(dialog->CreditLine()->text(), Q(meshmend::kCreditLine));
  QCOMPARE(dialog->Bar()->value(), 0);
  QVERIFY(dialog->Bar()->styleSheet().contains("rgb(128, 128, 255)"));
  // Controls sit inside the dialog, which fills the main window's client area.
  for (QWidget* control : std::initializer_list<QWidget*>{dialog->AbortButton(), dialog->Bar(), dialog->StageText(),
                                                          dialog->CounterText(), dialog->LowerFrame()})
    QVERIFY(dialog->rect().contains(control->geometry()));
  QCOMPARE(window.size(), dialog->size());
  // A stage resets the bar and the counter.
  dialog->SetCounter("77");
  dialog->BeginStage("Calculating L3 Normals - Tiles:", 4096);
  QCOMPARE(dialog->StageText()->text(), QString("Calculating L3 Normals - Tiles:"));
  QCOMPARE(dialog->CounterText()->text(), QString("0"));
  QCOMPARE(dialog->Bar()->maximum(), 4096);
  dialog->SetPosition(100);
  QCOMPARE(dialog->Bar()->value(), 100);
}

// What each kind of run shows in the dialog: its descriptions and its stage titles ("%d" the
// level, 0 to 5).
struct RunTexts {
  const char* run;
  std::vector<std::string> descriptions;
  std::vector<std::string_view> stages;
};

std::vector<RunTexts> EveryRunsTexts() {
  std::vector<std::string> replace;
  for (int level = 0; level <= 5; ++level)
    replace.push_back(platform::FormatText(texts::kDescribeReplace, {std::to_string(level), std::to_string(level)}));
  const std::vector<std::string_view> levelStages{texts::kStageBuildMatrix, texts::kStageNormals,
                                                  texts::kStageSaveLevel};
  const std::vector<std::string_view> importStages{texts::kStageBuildMatrix, texts::kStageReplace,
                                                   texts::kStageNormals, texts::kStageSaveLevel};
  auto with = [](std::vector<std::string_view> stages, std::initializer_list<std::string_view> more) {
    stages.insert(stages.begin(), more);
    return stages;
  };
  return {
      {"normals", {std::string(texts::kInitialDescription)}, levelStages},
      {"replace", replace, levelStages},
      {"update", {std::string(texts::kDescribeUpdate)}, with(importStages, {texts::kStageBuildSaved})},
      {"elevations from a DED", {std::string(texts::kDescribeElev)}, with(importStages, {texts::kDedStage})},
      {"elevations from a BMP", {std::string(texts::kDescribeElev)}, with(importStages, {texts::kBmpStage})},
      {"elevations saved",
       {std::string(texts::kDescribeElevSave)},
       {texts::kDedStage, texts::kBmpStage, texts::kStageBuildMatrix, texts::kStageReplace,
        texts::kStageSaveElevations}},
  };
}

// Empty when every label of `dialog` shows its text whole, else what is cut.
QString CutLabels(const meshmend::ProgressDialog& dialog) {
  QString cut;
  for (const QLabel* label : {dialog.TitleText(), dialog.Description(), dialog.CreditLine(), dialog.StageText(),
                              dialog.CounterText()})
    cut += testing_support::LabelCut(*label);
  return cut;
}

// Shows every text of every run on `dialog`; empty when all were shown whole, else the first cut.
QString FirstCutText(meshmend::ProgressDialog& dialog) {
  if (QString cut = CutLabels(dialog); !cut.isEmpty()) return cut;
  // A count runs up to its stage's range: level 0's posts of a 512-block theater are
  // 32768 x 32768; no count exceeds an int.
  const std::vector<std::string> counts{"0", "1073741824", "2147483647", "1999999999"};
  for (const RunTexts& run : EveryRunsTexts()) {
    for (const std::string& description : run.descriptions) {
      dialog.SetDescription(description);
      for (std::string_view format : run.stages) {
        for (int level = 0; level <= 5; ++level) {
          dialog.BeginStage(Stage(format, level), 100);
          for (const std::string& count : counts) {
            dialog.SetCounter(count);
            if (QString cut = CutLabels(dialog); !cut.isEmpty()) return QString(run.run) + ": " + cut;
          }
        }
      }
    }
  }
  return {};
}

// Empty when the texts lie in their frames and apart from each other, and the frames and
// Abort in the dialog; else the first that does not.
QString Misplaced(const meshmend::ProgressDialog& dialog) {
  for (QWidget* text :
       std::initializer_list<QWidget*>{dialog.TitleText(), dialog.Description(), dialog.CreditLine()})
    if (!dialog.UpperFrame()->geometry().contains(text->geometry())) return text->objectName() + " leaves its frame";
  for (QWidget* text : std::initializer_list<QWidget*>{dialog.StageText(), dialog.CounterText(), dialog.Bar()})
    if (!dialog.LowerFrame()->geometry().contains(text->geometry())) return text->objectName() + " leaves its frame";
  const std::vector<QWidget*> apart{dialog.TitleText(), dialog.Description(), dialog.CreditLine(),
                                    dialog.StageText(), dialog.CounterText(), dialog.Bar(),
                                    dialog.AbortButton()};
  for (std::size_t i = 0; i < apart.size(); ++i)
    for (std::size_t j = i + 1; j < apart.size(); ++j)
      if (apart[i]->geometry().intersects(apart[j]->geometry()))
        return apart[i]->objectName() + " overlaps " + apart[j]->objectName();
  if (dialog.UpperFrame()->geometry().intersects(dialog.LowerFrame()->geometry())) return "the frames overlap";
  if (dialog.LowerFrame()->geometry().intersects(dialog.AbortButton()->geometry())) return "Abort is in the frame";
  for (QWidget* part : std::initializer_list<QWidget*>{dialog.UpperFrame(), dialog.LowerFrame(), dialog.AbortButton()})
    if (!dialog.rect().contains(part->geometry())) return part->objectName() + " leaves the dialog";
  return {};
}

void QtFrontEndTest::everyLabelShowsEachTextWhole() {
  {
    meshmend::MainWindow window;
    meshmend::ProgressDialog* dialog = window.CreateDialog();
    const QString cut = FirstCutText(*dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    const QString misplaced = Misplaced(*dialog);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    QCOMPARE(window.size(), dialog->size());
  }
  // Other fonts need other room, in width as well as in height.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QFont large = meshmend::ProgressDialog::DialogFont();
  large.setPointSize(13);
  QFont bold = fixed;
  bold.setPointSize(11);
  bold.setBold(true);
  for (const QFont& font : {fixed, large, bold}) {
    meshmend::ProgressDialog dialog(nullptr, font);
    const QString cut = FirstCutText(dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(font.toString() + ": " + cut));
    const QString misplaced = Misplaced(dialog);
    QVERIFY2(misplaced.isEmpty(), qPrintable(font.toString() + ": " + misplaced));
  }
}

void QtFrontEndTest::stageTextsFollowTheRun() {
  Theater theater;
  QVERIFY(theater.Make());
  std::vector<QString> shown, titles;
  QString cut;
  QtRun run([&](QtRun& r, const std::string&) {
    shown.push_back(r.Dialog()->StageText()->text());
    titles.push_back(r.frontEnd.Window()->windowTitle());
    cut += CutLabels(*r.Dialog());
  });
  run.Run("@Fixture @" + theater.path);
  QCOMPARE(run.exitCode, 1);
  std::vector<std::string> expected;
  for (int level = 0; level <= 5; ++level)
    for (std::string_view format : {texts::kStageBuildMatrix, texts::kStageNormals, texts::kStageSaveLevel})
      expected.push_back(Stage(format, level));
  QCOMPARE(run.stages, expected);
  QCOMPARE(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) QCOMPARE(shown[i], Q(expected[i]));
  QCOMPARE(titles.front(), Q(theater.path));
  QVERIFY2(cut.isEmpty(), qPrintable(cut));
  QVERIFY(run.jobBoxes.shown.empty());
  // The finish step took the dialog down and let the window go.
  QVERIFY(run.Dialog() == nullptr);
  QVERIFY(!run.frontEnd.Window()->isVisible());
  for (int level = 0; level <= 5; ++level) QVERIFY(!theater.Unchanged(level));
}

void QtFrontEndTest::abortOrCloseStopsTheRun() {
  for (bool close : {false, true}) {
    Theater theater;
    QVERIFY(theater.Make());
    // Pressed as level 1's normals begin: the worker must not write the level.
    QtRun run([close](QtRun& r, const std::string& stage) {
      if (stage != Stage(texts::kStageNormals, 1)) return;
      if (close) {
        r.frontEnd.Window()->close();
        QVERIFY(r.frontEnd.Window()->isVisible());  // it stays until the run lets go
      } else {
        QTest::mouseClick(r.Dialog()->AbortButton(), Qt::LeftButton);
      }
    });
    run.Run("@Fixture @" + theater.path);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.stages.back(), Stage(texts::kStageNormals, 1));
    QVERIFY(!theater.Unchanged(0));
    for (int level = 1; level <= 5; ++level) QVERIFY(theater.Unchanged(level));
    QVERIFY(!run.frontEnd.Window()->isVisible());
  }
}

void QtFrontEndTest::abortBeforeTheStartTimerRunsNoJob() {
  Theater theater;
  QVERIFY(theater.Make());
  QtRun run;
  run.frontEnd.SetStartDelay(std::chrono::milliseconds(300));
  QTimer::singleShot(0, [&run] {
    if (run.Dialog() != nullptr) QTest::mouseClick(run.Dialog()->AbortButton(), Qt::LeftButton);
  });
  run.Run("@Fixture @" + theater.path);
  QCOMPARE(run.exitCode, 1);
  QVERIFY(run.stages.empty());
  for (int level = 0; level <= 5; ++level) QVERIFY(theater.Unchanged(level));
}

void QtFrontEndTest::theBmpUsageIsShownAsWritten() {
  // The usage box comes first; whatever the run shows after it (no theater here) is closed.
  QString usage, cut;
  bool fixedPitch = false, wraps = true;
  int boxes = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    ++boxes;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("preformattedText"))) {
      usage = label->text();
      fixedPitch = QFontInfo(label->font()).fixedPitch();
      wraps = label->wordWrap();
      cut = testing_support::LabelCut(*label);
    }
    box->reject();
  });
  watch.start(0);
  QtRun run;
  run.Run("~Elev=2 0 3000 ~/nowhere/a.bmp");
  watch.stop();
  QVERIFY(boxes >= 1);
  QCOMPARE(usage, Q(platform::ExpandTabs(texts::kElevUsage)));
  QVERIFY(!usage.contains('\t'));
  QVERIFY(fixedPitch);
  QVERIFY(!wraps);
  QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void QtFrontEndTest::aCaseNoteFollowsTheBoxOfARunThatFailsOnItsPath() {
  // The typed directory matches two folders; the one taken holds no theater.
  Theater theater;
  QVERIFY(theater.Make());
  fs::create_directories(theater.dir / "TH");
  QtRun run;
  run.Run("@Fixture @" + (theater.dir / "Th"));
  QCOMPARE(run.exitCode, 1);
  QVERIFY(run.stages.empty());
  QCOMPARE(run.jobBoxes.shown.size(), std::size_t{1});
  const std::string chosen = theater.dir / "TH";
  QCOMPARE(run.jobBoxes.shown[0].caption, std::string(texts::kHeaderOpen.caption));
  QCOMPARE(run.jobBoxes.shown[0].text,
           platform::FormatText(texts::kHeaderOpen.text, {chosen + "/terrain/theater.map"}) + "\n" +
               (theater.dir / "Th") + ": both TH and th exist; using TH");
  for (int level = 0; level <= 5; ++level) QVERIFY(theater.Unchanged(level));
}

// The subcommand form in the window: 0 finished, 1 failed, 130 for Abort (before the first
// job too), each leaving the levels a finished, failed or stopped run leaves.
void QtFrontEndTest::subcommandExitCodesTellHowTheRunEnded() {
  const struct {
    const char* what;
    std::string abortAt;  // "start": before the start timer; empty: no Abort
    bool removeLevel3;
    int exitCode;
    int levelsWritten;
  } cases[] = {
      {"finished", "", false, 0, 6},
      {"failed at level 3", "", true, 1, 3},
      {"Abort during level 1", Stage(texts::kStageNormals, 1), false, 130, 1},
      {"Abort before the first job", "start", false, 130, 0},
  };
  for (const auto& c : cases) {
    Theater theater;
    QVERIFY(theater.Make());
    if (c.removeLevel3) fs::remove(theater.path + "/terrain/theater.l3");
    QtRun run([&c](QtRun& r, const std::string& stage) {
      if (stage == c.abortAt) QTest::mouseClick(r.Dialog()->AbortButton(), Qt::LeftButton);
    });
    if (c.abortAt == "start") {
      run.frontEnd.SetStartDelay(std::chrono::milliseconds(300));
      QTimer::singleShot(0, [&run] {
        if (run.Dialog() != nullptr) QTest::mouseClick(run.Dialog()->AbortButton(), Qt::LeftButton);
      });
    }
    run.Run(meshmend::CommandLine{{"normals", "--theater", theater.path}});
    QVERIFY2(run.exitCode == c.exitCode, c.what);
    for (int level = 0; level <= 5; ++level)
      if (level != 3 || !c.removeLevel3) QVERIFY2(theater.Unchanged(level) == (level >= c.levelsWritten), c.what);
  }
}

void QtFrontEndTest::theWindowHandlesItsEventsThroughEveryStage() {
  LargeTheater theater;
  QVERIFY(theater.Make());
  const std::vector<std::uint8_t> level0 = testing_support::ReadBytes(theater.path + "/terrain/theater.l0");
  OneThread oneThread;
  TickWatch ticks;
  QtRun run([&ticks](QtRun&, const std::string& stage) { ticks.Stage(stage); });
  theater.Register(run);
  run.Run(theater.ElevationLine());
  QCOMPARE(run.exitCode, 1);
  const std::vector<std::string> expected{std::string(texts::kDedStage), Stage(texts::kStageBuildMatrix, 0),
                                          Stage(texts::kStageReplace, 0), Stage(texts::kStageNormals, 0),
                                          Stage(texts::kStageSaveLevel, 0)};
  QCOMPARE(run.stages, expected);
  for (const std::string& stage : expected) {
    const Milliseconds longest = ticks.Longest(stage);
    if (longest >= kLongestTickGap)
      QFAIL(qPrintable(QString("the window waited %1 ms in %2").arg(longest.count()).arg(Q(stage))));
  }
  QVERIFY(testing_support::ReadBytes(theater.path + "/terrain/theater.l0") != level0);
}

void QtFrontEndTest::abortInTheMiddleOfALongPassEndsTheRunAtOnce() {
  LargeTheater theater;
  QVERIFY(theater.Make());
  const struct {
    const char* name;
    std::string line;
    std::string stage;
  } cases[] = {
      {"loading a level", theater.NormalsLine(), Stage(texts::kStageBuildMatrix, 0)},
      {"building the DED grid", theater.ElevationLine(), std::string(texts::kDedStage)},
      {"building the saved grid", theater.UpdateLine(), Stage(texts::kStageBuildSaved, 0)},
      {"replacing the elevations", theater.ElevationLine(), Stage(texts::kStageReplace, 0)},
  };
  OneThread oneThread;
  for (const auto& c : cases) {
    const testing_support::FileStates before = testing_support::FilesBelow(theater.dir.Path().string());
    Clock::time_point clickDue{};
    std::string clickedIn;
    QtRun run([&](QtRun& r, const std::string& stage) {
      if (stage != c.stage) return;
      clickDue = Clock::now() + kIntoTheStage;
      QTimer::singleShot(kIntoTheStage, [&r, &clickedIn] {
        clickedIn = r.stages.back();
        if (r.Dialog() != nullptr) QTest::mouseClick(r.Dialog()->AbortButton(), Qt::LeftButton);
      });
    });
    theater.Register(run);
    run.Run(c.line);
    const Milliseconds ending = Since(clickDue);
    QCOMPARE(run.exitCode, 1);
    // The click came while the pass ran, and the run ended soon after it was due.
    QVERIFY2(clickedIn == c.stage, c.name);
    QVERIFY2(run.stages.back() == c.stage, c.name);
    if (ending >= kAbortEndsWithin)
      QFAIL(qPrintable(QString("%1: the run ended %2 ms after the Abort").arg(c.name).arg(ending.count())));
    QVERIFY2(run.jobBoxes.shown.empty(), c.name);
    QCOMPARE(testing_support::Differences(before, testing_support::FilesBelow(theater.dir.Path().string())), std::string());
  }
}

QTEST_MAIN(QtFrontEndTest)
#include "qt_front_end_test.moc"
