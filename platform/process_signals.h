#pragma once
// The signal dispositions every program sets up: one place for the sigaction details.

namespace platform {

/// Installs `handler` (a function, SIG_IGN or SIG_DFL) for `signal` with no other signal
/// blocked while it runs and interrupted system calls restarted.
void SetSignalHandler(int signal, void (*handler)(int));

/// A write past the file-size limit (ulimit -f) then fails with EFBIG, which the writer
/// reports naming the file, instead of the system ending the program without a word.
/// Called first thing in every main.
void IgnoreFileSizeSignal();

}  // namespace platform
