#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
