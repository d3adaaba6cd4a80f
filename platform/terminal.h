#pragma once
// What the console front ends ask of the terminal: whether a stream is one and how wide it
// is, and the keys typed on standard input, waited for a short while at a time so that the
// caller can look at its stop requests in between.

#include <chrono>
#include <cstdio>

namespace platform {

/// True when `stream` is a terminal (a progress bar may be redrawn on it).
bool IsTerminal(std::FILE* stream);

/// The width a line on `stream` has: the terminal's columns, else a positive COLUMNS
/// variable, else 80 (also for a stream that is no terminal).
int TerminalColumns(std::FILE* stream);

/// True when standard input is a terminal, so somebody can press a key.
bool InputIsTerminal();

/// What one wait for a byte of standard input gave.
struct InputByte {
  enum class Status {
    Read,     ///< `byte` holds the next byte
    None,     ///< none came within the wait (or a signal cut the wait short)
    Ended,    ///< the input ended or cannot be read
  };
  Status status = Status::None;
  char byte = 0;
};

/// Reads one byte of standard input, waiting at most `wait` for it to come.
InputByte ReadInputByte(std::chrono::milliseconds wait);

}  // namespace platform
