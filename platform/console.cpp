/*
 * Prints message boxes, pass progress and a folder prompt on console streams. Progress calls
 * change the pass's state and go through Draw, which picks plain lines or a redrawn terminal line
 * by what the stream was at construction. EndPass closes a pass whichever way it ends, and
 * lineOpen_ with drawn_ records what the terminal's current line holds. A message box on the same
 * stream has that line ended first through BreakLine.
 */
#include "platform/console.h"

#include <algorithm>
#include <iostream>

#include "platform/progress_line.h"
#include "platform/terminal.h"

namespace platform {

MessageAnswer ConsoleMessages::Show(std::string_view caption, std::string_view text, MessageIcon,
                                    MessageButtons buttons, MessageText) {
  if (progress_ != nullptr) progress_->BreakLine();
  std::string line(caption);
  line.append(": ");
  line.append(text);
  line.push_back('\n');
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  // Nobody is asked: a YesNo box counts as answered Yes at once, so a run never waits here.
  return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

namespace {

// A terminal's line is redrawn at most this often, and always when its pass is whole.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);
// Moves to the start of the line.
constexpr std::string_view kLineStart = "\r";

}  // namespace

ConsoleProgress::ConsoleProgress(std::FILE* out) : out_(out), terminal_(IsTerminal(out)) {}

// May still write the pass's last line, so the stream must outlive this object.
ConsoleProgress::~ConsoleProgress() { Finish(); }

void ConsoleProgress::Begin(std::string_view title, int range) {
  // Must come before the fields are reset: the old pass's last line is made from its title,
  // position and counters.
  EndPass();
  title_ = title;
  range_ = range;
  position_ = 0;
  counter_.clear();
  second_.clear();
  inPass_ = true;
  completed_ = false;
  lastTenth_ = 0;
  endShown_ = false;
  reachDrawn_ = false;
  if (terminal_) {
    DrawTerminal();
    return;
  }
  std::fprintf(out_, "%s\n", title_.c_str());
  std::fflush(out_);
}

void ConsoleProgress::SetPosition(int position) {
  position_ = position;
  Draw(false);
}

void ConsoleProgress::Step() {
  ++position_;
  Draw(false);
}

void ConsoleProgress::SetText(ProgressField field, std::string_view text) {
  // A counter that comes into view is drawn at once (a stage's first "0" among them).
  bool appears = false;
  switch (field) {
    case ProgressField::Counter:
      appears = counter_.empty() && !text.empty();
      counter_ = text;
      break;
    case ProgressField::SecondCounter:
      appears = second_.empty() && !text.empty();
      second_ = text;
      break;
    case ProgressField::Description:
      // The pass's closing line goes out before the description, and the return skips Draw, as no
      // pass is left to draw.
      EndPass();
      std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
      std::fflush(out_);
      return;
  }
  Draw(appears);
}

void ConsoleProgress::Complete() {
  if (!inPass_) return;
  // Set before EndPass, whose last line reads it through Percent: a pass completed at 970 of 1000
  // ends at 100 %, not 97 %.
  completed_ = true;
  EndPass();
}

bool ConsoleProgress::CancelRequested() { return false; }

void ConsoleProgress::Finish() {
  EndPass();
  std::fflush(out_);
}

void ConsoleProgress::BreakLine() {
  if (!terminal_ || !lineOpen_) return;
  // The line shows where the pass stands, not where it stood at the last redraw.
  if (inPass_) {
    const int columns = TerminalColumns(out_);
    drawn_ = FitProgressLine(title_, Percent(), Counters(), columns);
    std::fprintf(out_, "%s%s", std::string(kLineStart).c_str(), ClearingRestOfLine(drawn_, columns).c_str());
  }
  std::fputc('\n', out_);
  std::fflush(out_);
  // Makes the next DrawTerminal draw again even if its text equals drawn_, and keeps EndPass from
  // adding a second line end.
  lineOpen_ = false;
}

int ConsoleProgress::Percent() const {
  if (completed_) return 100;
  if (range_ <= 0) return 0;
  // Multiplied as long long, since 100 times a position above about 21 million overflows a 32-bit
  // int. The division rounds down: 19 of 32 gives 59, and 999 of 1000 stays at 99.
  return static_cast<int>(100LL * std::clamp(position_, 0, range_) / range_);
}

bool ConsoleProgress::Reached() const { return completed_ || (range_ > 0 && position_ >= range_); }

std::string ConsoleProgress::Counters() const {
  std::string counters;
  if (!counter_.empty()) counters += "  " + counter_;
  if (!second_.empty()) counters += "  " + second_;
  return counters;
}

void ConsoleProgress::EndPass() {
  if (!inPass_) return;
  // Cleared first, so a repeated end, such as Finish and then the destructor, prints no second
  // closing line.
  inPass_ = false;
  if (!terminal_) {
    if (!endShown_) PrintPlain();
    endShown_ = true;
    return;
  }
  // The pass's last state stays on screen, on a line of its own.
  const int columns = TerminalColumns(out_);
  const std::string line = FitProgressLine(title_, Percent(), Counters(), columns);
  // A changed line is redrawn, over the old one if that is still open. An unchanged one needs only
  // its line end, or nothing when BreakLine has already ended it.
  if (line != drawn_) {
    std::fprintf(out_, "%s%s\n", std::string(lineOpen_ ? kLineStart : "").c_str(),
                 ClearingRestOfLine(line, columns).c_str());
  } else if (lineOpen_) {
    std::fputc('\n', out_);
  }
  std::fflush(out_);
  drawn_ = line;
  lineOpen_ = false;
}

void ConsoleProgress::Draw(bool force) {
  if (!inPass_) return;
  if (!terminal_) {
    DrawPlain();
    return;
  }
  // Reaching the range skips the interval once; later steps beyond it are throttled again.
  const bool justReached = Reached() && !reachDrawn_;
  if (!force && !justReached && std::chrono::steady_clock::now() - lastDraw_ < kRedrawInterval) return;
  DrawTerminal();
}

void ConsoleProgress::DrawPlain() {
  if (endShown_) return;
  if (Reached()) {
    endShown_ = true;
  } else {
    // One line per tenth of the pass, so logs stay short.
    const int tenth = Percent() / 10;
    // Skipped tenths are not made up: a jump from 47 % to 97 % prints one line, and below 10 %
    // nothing is printed.
    if (tenth <= lastTenth_) return;
    lastTenth_ = tenth;
  }
  PrintPlain();
}

void ConsoleProgress::PrintPlain() {
  std::fprintf(out_, "%s %3d%%%s\n", title_.c_str(), Percent(), Counters().c_str());
  std::fflush(out_);
}

void ConsoleProgress::DrawTerminal() {
  const int columns = TerminalColumns(out_);
  const std::string line = FitProgressLine(title_, Percent(), Counters(), columns);
  // Taken even when the text proves unchanged, so the interval also limits how often the line is
  // worked out.
  lastDraw_ = std::chrono::steady_clock::now();
  if (Reached()) reachDrawn_ = true;
  if (lineOpen_ && line == drawn_) return;
  std::fprintf(out_, "%s%s", std::string(kLineStart).c_str(), ClearingRestOfLine(line, columns).c_str());
  std::fflush(out_);
  drawn_ = line;
  lineOpen_ = true;
}

std::optional<std::string> ConsoleChooser::Choose(std::string_view title, std::string_view start) {
  if (!InputIsTerminal()) return std::nullopt;
  std::fprintf(stderr, "%.*s [%.*s]: ", static_cast<int>(title.size()), title.data(),
               static_cast<int>(start.size()), start.data());
  std::fflush(stderr);
  std::string line;
  // End of input counts as a cancel, whereas an empty line accepts the start folder, if there is
  // one.
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (line.empty()) {
    if (start.empty()) return std::nullopt;
    return std::string(start);
  }
  return line;
}

}  // namespace platform
