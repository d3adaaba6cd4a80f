/*
 * Checks the exit code and the message for a stream that accepts the text and for one that refuses
 * it, with temporary files standing in for stdout and stderr.
 */
#include "platform/printed_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// Rewinds first, as writing left the position at the end; `c` is an int so that byte 0xFF differs
// from EOF.
std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(FinishPrintedText, TextThatArrivedEndsWithZeroAndSaysNothing) {
  testing_support::TempDir dir;
  // "w+" lets Contents read back what was written.
  std::FILE* out = std::fopen((dir / "out.txt").c_str(), "w+");
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  std::fputs("usage: tool\n", out);
  EXPECT_EQ(FinishPrintedText(out, err, "tool"), 0);
  EXPECT_EQ(Contents(out), "usage: tool\n");
  EXPECT_EQ(Contents(err), "");
  std::fclose(out);
  std::fclose(err);
}

TEST(FinishPrintedText, AFullDeviceEndsWithOneNamingTheProgramAndTheReason) {
  std::FILE* out = std::fopen("/dev/full", "w");
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  // Small enough to stay in stdio's buffer, so ENOSPC appears at the flush.
  std::fputs("usage: tool\n", out);
  EXPECT_EQ(FinishPrintedText(out, err, "tool"), 1);
  EXPECT_EQ(Contents(err), std::string("tool: cannot print the text: ") + std::strerror(ENOSPC) + "\n");
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace platform
