#include "platform/console.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {
std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}
}  // namespace

TEST(ConsoleMessages, PrintsCaptionColonText) {
  std::FILE* out = std::tmpfile();
  ConsoleMessages console(out);
  Messages& messages = console;
  EXPECT_EQ(messages.Show("lodforge", "Cant read L2 file", MessageIcon::None, MessageButtons::Ok),
            MessageAnswer::Ok);
  EXPECT_EQ(messages.Show("Q", "Go on?", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
  // A preformatted text is printed as written, its tabs kept for the terminal to expand.
  EXPECT_EQ(messages.Show("U", "\t\tx\n\ty", MessageIcon::Error, MessageButtons::Ok, MessageText::Preformatted),
            MessageAnswer::Ok);
  EXPECT_EQ(ReadAll(out), "lodforge: Cant read L2 file\nQ: Go on?\nU: \t\tx\n\ty\n");
  std::fclose(out);
}

TEST(ConsoleProgress, PlainLinesOffATerminal) {
  std::FILE* out = std::tmpfile();
  {
    ConsoleProgress progress(out);
    progress.Begin("Generating Level 1", 10);
    for (int i = 0; i < 10; ++i) progress.Step();
    progress.SetText(ProgressField::Description, "A description");
  }
  std::string text = ReadAll(out);
  EXPECT_EQ(text.rfind("Generating Level 1\n", 0), 0u) << text;
  EXPECT_NE(text.find("Generating Level 1  50%"), std::string::npos) << text;
  EXPECT_NE(text.find("Generating Level 1 100%"), std::string::npos) << text;
  EXPECT_NE(text.find("A description\n"), std::string::npos) << text;
  std::fclose(out);
}

}  // namespace platform

namespace platform {
namespace {

/// A pipe whose write end is the display's stream; Read gives all that was written.
class PipeStream {
 public:
  PipeStream() {
    int ends[2];
#ifdef _WIN32
    // Room for all a case writes: the case reads only once the display is gone.
    if (::_pipe(ends, 1u << 20, _O_BINARY) == 0) {
#else
    if (::pipe(ends) == 0) {
#endif
      read_ = ends[0];
      stream_ = ::fdopen(ends[1], "w");
    }
  }
  ~PipeStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (read_ >= 0) ::close(read_);
  }
  std::FILE* Stream() const { return stream_; }
  /// Closes the write end (the display must be gone) and reads the rest.
  std::string Read() {
    std::fclose(stream_);
    stream_ = nullptr;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(read_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int read_ = -1;
  std::FILE* stream_ = nullptr;
};

// Off a terminal: a line when a pass begins, one per tenth and one when it ends, at 100 %
// only when it was whole; every pass with its own counters; nothing before the first.
TEST(ConsoleProgress, PlainLinesPerPassStartTenthAndEnd) {
  struct Case {
    std::string name;
    std::function<void(ConsoleProgress&)> run;
    std::string out;
  };
  const Case cases[] = {
      {"nothing before the first pass",
       [](ConsoleProgress& p) {
         p.SetText(ProgressField::Counter, "5");
         p.SetPosition(3);
         p.Step();
       },
       ""},
      {"a pass that reaches its range, then a fresh counter",
       [](ConsoleProgress& p) {
         p.Begin("Load", 10);
         for (int i = 1; i <= 10; ++i) {
           p.SetText(ProgressField::Counter, std::to_string(100 * i));
           p.SetPosition(i);
         }
         p.Begin("Save", 1000);
         p.SetPosition(5);
       },
       "Load\nLoad  10%  100\nLoad  20%  200\nLoad  30%  300\nLoad  40%  400\nLoad  50%  500\n"
       "Load  60%  600\nLoad  70%  700\nLoad  80%  800\nLoad  90%  900\nLoad 100%  1000\n"
       "Save\nSave   0%\n"},
      {"a pass shown every few rows, completed short of its range",
       [](ConsoleProgress& p) {
         p.Begin("Normals", 1000);
         p.SetText(ProgressField::Counter, "0");
         p.SetPosition(0);
         p.SetText(ProgressField::Counter, "470");
         p.SetPosition(470);
         p.SetText(ProgressField::Counter, "970");
         p.SetPosition(970);
         p.Complete();
         p.SetPosition(999);  // after its end: shown nowhere
         p.Begin("Save", 2);
         p.Step();
         p.Step();
         p.Step();  // beyond the range: the end is out already
       },
       "Normals\nNormals  47%  470\nNormals  97%  970\nNormals 100%  970\nSave\nSave  50%\nSave 100%\n"},
      {"a stopped pass ends where it stood, before the line that follows it",
       [](ConsoleProgress& p) {
         p.Begin("Generate Level 0 Terrain...", 32);
         for (int i = 0; i < 19; ++i) p.Step();
         p.SetText(ProgressField::SecondCounter, "fbm: 7");
         p.SetText(ProgressField::Description, "lodforge: cancelled");
       },
       "Generate Level 0 Terrain...\nGenerate Level 0 Terrain...  12%\nGenerate Level 0 Terrain...  21%\n"
       "Generate Level 0 Terrain...  31%\nGenerate Level 0 Terrain...  40%\nGenerate Level 0 Terrain...  50%\n"
       "Generate Level 0 Terrain...  59%  fbm: 7\nlodforge: cancelled\n"},
      {"a pass of no range ends at 100 % only when completed",
       [](ConsoleProgress& p) {
         p.Begin("Empty", 0);
         p.Complete();
         p.Begin("Unknown", 0);
         p.Step();
         p.Finish();
         p.Begin("After the summary", 4);
       },
       "Empty\nEmpty 100%\nUnknown\nUnknown   0%\nAfter the summary\nAfter the summary   0%\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeStream pipe;
    {
      ConsoleProgress progress(pipe.Stream());
      c.run(progress);
    }
    EXPECT_EQ(pipe.Read(), c.out);
  }
}

TEST(ConsoleProgress, FinishEndsTheLastPassBeforeASummary) {
  PipeStream pipe;
  ConsoleProgress progress(pipe.Stream());
  progress.Begin("Saving L5 Data - Sections:", 16);
  progress.SetText(ProgressField::Counter, "3");
  progress.SetPosition(3);
  progress.Complete();
  progress.Finish();
  std::fputs("meshmend: done\n", pipe.Stream());
  progress.Finish();  // nothing more to end
  EXPECT_EQ(pipe.Read(), "Saving L5 Data - Sections:\nSaving L5 Data - Sections:  18%  3\n"
                         "Saving L5 Data - Sections: 100%  3\nmeshmend: done\n");
}

}  // namespace
}  // namespace platform

#ifndef _WIN32
// A console of Windows cannot be made and read back by a test as a pseudo-terminal can.
namespace platform {
namespace {

/// A pseudo-terminal in raw mode (no line-end translation) whose slave is the display's
/// stream, `columns` wide (0: a terminal that does not know its size); what reaches the
/// master is collected on a thread, so no write waits for a reader.
class PtyStream {
 public:
  explicit PtyStream(unsigned short columns) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, columns > 0 ? &size : nullptr) != 0) return;
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    master_ = master;
    stream_ = ::fdopen(slave, "w");
    reader_ = std::thread([this] {
      char buffer[4096];
      ssize_t n;
      // Ends with EIO once the slave is closed.
      while ((n = ::read(master_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<std::size_t>(n));
    });
  }
  ~PtyStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
  }
  std::FILE* Stream() const { return stream_; }
  /// Closes the slave (the display must be gone) and gives all that came.
  std::string Read() {
    std::fclose(stream_);
    stream_ = nullptr;
    reader_.join();
    return text_;
  }

 private:
  int master_ = -1;
  std::FILE* stream_ = nullptr;
  std::thread reader_;
  std::string text_;
};

/// Each line a terminal keeps of `out`: what the last carriage return of the line left,
/// with the clear-to-end marks gone. `drawn` gets every text drawn, over-drawn or not.
std::vector<std::string> ScreenLines(std::string out, std::vector<std::string>& drawn) {
  for (std::size_t at; (at = out.find("\033[K")) != std::string::npos;) out.erase(at, 3);
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = out.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = out.substr(begin, end - begin);
    std::size_t from = 0;
    for (std::size_t cr; (cr = line.find('\r', from)) != std::string::npos; from = cr + 1)
      drawn.push_back(line.substr(from, cr - from));
    drawn.push_back(line.substr(from));
    lines.push_back(line.substr(from));
  }
  if (begin != out.size()) lines.push_back("(no line end) " + out.substr(begin));
  return lines;
}

// On a terminal 40, 80 or 200 columns wide, told by its size or by COLUMNS: nothing before
// the first pass, every drawn text short of the last column, each pass left on its own
// line (whole at 100 %, a new one without the last one's counter), a box on a line of its
// own, and the stream left at the start of a line.
TEST(ConsoleProgress, RedrawsOneLineWithinTheTerminalsWidth) {
  struct Case {
    int columns;
    bool byColumnsVariable;
    std::string normalsLine, savingLine;
  };
  const Case cases[] = {
      {40, false, "Calculating L3 Normals - ... 100%  4000", "Saving L3 Data - Sections:  14%  9"},
      {40, true, "Calculating L3 Normals - ... 100%  4000", "Saving L3 Data - Sections:  14%  9"},
      {80, false, "Calculating L3 Normals - Tiles: [##############################] 100%  4000",
       "Saving L3 Data - Sections: [####..........................]  14%  9"},
      {80, true, "Calculating L3 Normals - Tiles: [##############################] 100%  4000",
       "Saving L3 Data - Sections: [####..........................]  14%  9"},
      {200, false, "Calculating L3 Normals - Tiles: [##############################] 100%  4000",
       "Saving L3 Data - Sections: [####..........................]  14%  9"},
      {200, true, "Calculating L3 Normals - Tiles: [##############################] 100%  4000",
       "Saving L3 Data - Sections: [####..........................]  14%  9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + (c.byColumnsVariable ? " columns by COLUMNS" : " columns by size"));
    // A size the terminal knows wins over COLUMNS.
    ::setenv("COLUMNS", c.byColumnsVariable ? std::to_string(c.columns).c_str() : "300", 1);
    PtyStream pty(c.byColumnsVariable ? 0 : static_cast<unsigned short>(c.columns));
    ASSERT_NE(pty.Stream(), nullptr);
    {
      ConsoleProgress progress(pty.Stream());
      ConsoleMessages messages(pty.Stream(), &progress);
      progress.Begin("Calculating L3 Normals - Tiles:", 4096);
      progress.SetText(ProgressField::Counter, "0");
      progress.SetPosition(0);
      for (int i = 1; i <= 40; ++i) {  // shown every few rows, short of the range
        progress.SetText(ProgressField::Counter, std::to_string(100 * i));
        progress.SetPosition(100 * i);
      }
      progress.Complete();
      progress.Begin("Saving L3 Data - Sections:", 64);
      progress.SetText(ProgressField::Counter, "0");
      progress.SetPosition(0);
      progress.SetText(ProgressField::Counter, "9");
      progress.SetPosition(9);
      messages.Show("meshmend", "A box", MessageIcon::None, MessageButtons::Ok);
      progress.Finish();
    }
    const std::string out = pty.Read();
    EXPECT_EQ(out.rfind("\rCalculating", 0), 0u) << out;
    std::vector<std::string> drawn;
    EXPECT_EQ(ScreenLines(out, drawn), (std::vector<std::string>{c.normalsLine, c.savingLine, "meshmend: A box"}));
    for (const std::string& text : drawn) {
      EXPECT_LT(static_cast<int>(text.size()), c.columns) << text;
      if (text.rfind("Saving", 0) == 0) {
        EXPECT_EQ(text.find("4000"), std::string::npos) << text;
      }
    }
  }
  ::unsetenv("COLUMNS");
}

}  // namespace
}  // namespace platform
#endif
