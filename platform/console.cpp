#include "platform/console.h"

#include <iostream>

#include "platform/terminal.h"

namespace platform {

MessageAnswer ConsoleMessages::Show(std::string_view caption, std::string_view text, MessageIcon,
                                    MessageButtons buttons, MessageText) {
  std::string line(caption);
  line.append(": ");
  line.append(text);
  line.push_back('\n');
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

ConsoleProgress::ConsoleProgress(std::FILE* out) : out_(out), terminal_(IsTerminal(out)) {}

ConsoleProgress::~ConsoleProgress() { EndLine(); }

void ConsoleProgress::EndLine() {
  if (lineOpen_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
  }
}

void ConsoleProgress::Begin(std::string_view title, int range) {
  if (terminal_) {
    Draw(true);
    EndLine();
  }
  title_ = title;
  range_ = range;
  position_ = 0;
  lastDecile_ = -1;
  if (!terminal_) {
    std::fprintf(out_, "%s\n", title_.c_str());
    std::fflush(out_);
  }
  Draw(true);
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
  switch (field) {
    case ProgressField::Counter: counter_ = text; break;
    case ProgressField::SecondCounter: second_ = text; break;
    case ProgressField::Description:
      if (terminal_) EndLine();
      std::fprintf(out_, "%.*s\n", static_cast<int>(text.size()), text.data());
      std::fflush(out_);
      return;
  }
  Draw(false);
}

bool ConsoleProgress::CancelRequested() { return false; }

void ConsoleProgress::Draw(bool force) {
  int percent = range_ > 0 ? static_cast<int>(100LL * std::min(position_, range_) / range_) : 0;
  std::string counters;
  if (!counter_.empty()) counters += "  " + counter_;
  if (!second_.empty()) counters += "  " + second_;
  if (!terminal_) {
    // Plain lines: one per tenth of the pass, so logs stay short.
    int decile = percent / 10;
    if (range_ <= 0 || decile == lastDecile_ || decile == 0) return;
    lastDecile_ = decile;
    std::fprintf(out_, "%s %3d%%%s\n", title_.c_str(), percent, counters.c_str());
    std::fflush(out_);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < std::chrono::milliseconds(50) && position_ < range_) return;
  lastDraw_ = now;
  constexpr int kWidth = 30;
  int filled = kWidth * percent / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kWidth - filled), '.');
  std::fprintf(out_, "\r%s [%s] %3d%%%s\033[K", title_.c_str(), bar.c_str(), percent, counters.c_str());
  std::fflush(out_);
  lineOpen_ = true;
}

std::optional<std::string> ConsoleChooser::Choose(std::string_view title, std::string_view start) {
  if (!InputIsTerminal()) return std::nullopt;
  std::fprintf(stderr, "%.*s [%.*s]: ", static_cast<int>(title.size()), title.data(),
               static_cast<int>(start.size()), start.data());
  std::fflush(stderr);
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (line.empty()) {
    if (start.empty()) return std::nullopt;
    return std::string(start);
  }
  return line;
}

}  // namespace platform
