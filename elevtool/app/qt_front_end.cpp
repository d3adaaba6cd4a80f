#include "elevtool/app/qt_front_end.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/engine_pump.h"
#include "elevtool/job_engine.h"
#include "platform/console.h"
#include "platform/noted_messages.h"

namespace meshmend {

namespace {
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

/// The jobs' progress shown in the dialog; the engine calls it on the window thread only.
class QtFrontEnd::DialogProgress final : public platform::Progress {
 public:
  explicit DialogProgress(QtFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
  void Begin(std::string_view title, int range) override {
    if (ProgressDialog* dialog = Dialog()) dialog->BeginStage(title, range);
    if (frontEnd_.onStage_) frontEnd_.onStage_(std::string(title));
  }
  void SetPosition(int position) override {
    if (ProgressDialog* dialog = Dialog()) dialog->SetPosition(position);
  }
  void Step() override {
    if (ProgressDialog* dialog = Dialog()) dialog->Step();
  }
  void SetText(platform::ProgressField field, std::string_view text) override {
    ProgressDialog* dialog = Dialog();
    if (dialog == nullptr) return;
    if (field == platform::ProgressField::Description) {
      dialog->SetDescription(text);
    } else {
      dialog->SetCounter(text);
    }
  }
  bool CancelRequested() override { return false; }

 private:
  ProgressDialog* Dialog() const { return frontEnd_.window_ ? frontEnd_.window_->Dialog() : nullptr; }
  QtFrontEnd& frontEnd_;
};

QtFrontEnd::QtFrontEnd() = default;
QtFrontEnd::~QtFrontEnd() = default;

bool QtFrontEnd::CreateMainWindow() {
  // Without a screen there is nowhere to put a window.
  if (QGuiApplication::primaryScreen() == nullptr) return false;
  window_ = std::make_unique<MainWindow>();
  return true;
}

void QtFrontEnd::SetTitle(std::string_view title) {
  if (window_) window_->SetTitle(title);
}

void QtFrontEnd::Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) {
  MainWindow& window = *window_;
  window.show();
  ProgressDialog* dialog = window.CreateDialog();
  window.raise();
  window.activateWindow();

  platform::QtMessages modal(&window);
  DialogProgress progress(*this);
  // What discovery has to say goes to stderr as on the console, and into the box of a run
  // that then fails on one of those paths, where a desktop user reads it.
  const std::vector<platform::PathNote> notes = elevtool::DiscoveryNotes(theater);
  for (const platform::PathNote& note : notes) std::fprintf(stderr, "%s\n", note.text.c_str());
  platform::NotedMessages boxes(jobMessages_ != nullptr ? *jobMessages_ : modal, notes);
  QEventLoop loop;
  EnginePump pump([this, &loop] { EndRun(loop); });
  elevtool::JobEngine engine(settings, theater, elevtool::JobServices{boxes, progress});
  pump.Attach(engine);
  pump_ = &pump;

  // The engine may call this from the worker: it only queues a pump on the window thread.
  QPointer<MainWindow> target(&window);
  engine.SetWakeCallback([this, target, &pump] {
    if (!pump.TakeWake()) return;
    if (target)
      QMetaObject::invokeMethod(
          target.data(), [this] { if (pump_ != nullptr) pump_->Pump(); }, Qt::QueuedConnection);
  });
  dialog->SetAbortHandler([this] { if (pump_ != nullptr) pump_->PressAbort(); });
  // Closing the window is an Abort: the window goes once the run has let go of the level.
  window.SetCloseHandler([this] { if (pump_ != nullptr) pump_->PressAbort(); });

  QTimer startTimer;
  startTimer.setSingleShot(true);
  QObject::connect(&startTimer, &QTimer::timeout, &window, [this] { if (pump_ != nullptr) pump_->Start(); });
  startTimer.start(startDelay_);
  loop.exec();
  startTimer.stop();
  elevtool::RunOutcome outcome = engine.Outcome();
  if (!pump.Started()) outcome.end = elevtool::RunEnd::Interrupted;  // closed before the first job
  NoteOutcome(outcome);
  pump_ = nullptr;  // pumps still queued find no run
}

void QtFrontEnd::EndRun(QEventLoop& loop) {
  window_->DestroyDialog();
  window_->AllowClose();
  window_->close();
  loop.quit();
}

namespace {
// Qt without a display: no window can be had, and boxes can only be printed.
class NoDisplayFrontEnd final : public FrontEnd {
 public:
  platform::Messages& Messages() override { return messages_; }
  bool CreateMainWindow() override { return false; }
  void SetTitle(std::string_view) override {}
  void Run(elevtool::RunSettings&, elevtool::DiscoveredTheater&) override {}

 private:
  platform::ConsoleMessages messages_;
};
}  // namespace

int RunQtMeshmend(int& argc, char** argv, const CommandLine& command, const StartupEnvironment& environment,
                  bool displayOpens) {
  if (!displayOpens) {
    NoDisplayFrontEnd frontEnd;
    return RunMeshmend(command, frontEnd, environment);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(Q(kProgramName));
  QApplication::setWindowIcon(ProgramIcon());
  QtFrontEnd frontEnd;
  return RunMeshmend(command, frontEnd, environment);
}

}  // namespace meshmend
