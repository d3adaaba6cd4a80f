#pragma once
// What a started program wrote to stdout and stderr, read with '\n' line ends on every
// system. Windows' C runtime writes each '\n' of a text stream as "\r\n"; there a line end
// without its '\r' is a write that went past the stream, and fails the test.

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/program_run.h"

namespace testing_support {

/// `text` as a program's text stream carried it, with '\n' line ends.
inline std::string TextWritten(const std::string& text) {
  if (!kWindows) return text;
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      ADD_FAILURE() << "a line end without its carriage return at byte " << i << " of:\n" << text;
    lines.push_back(text[i]);
  }
  return lines;
}

/// `run` with its stdout and stderr read by TextWritten.
inline ProgramRun TextWritten(ProgramRun run) {
  run.out = TextWritten(run.out);
  run.err = TextWritten(run.err);
  return run;
}

}  // namespace testing_support
