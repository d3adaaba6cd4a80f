#pragma once
// Ctrl-C (SIGINT) and SIGTERM on lodforge's console. While a build runs, the system never
// cuts it short: each signal is only recorded, and the dialog takes it as a press of
// Cancel between two blocks, so the build stops, its temporaries go and the theater stays
// as it was. Outside a build nothing is being written, and a second Ctrl-C or a SIGTERM
// ends the program at once even where it waits for input of its own.

#include <string>

namespace lodforge {

class ConsoleStop {
 public:
  /// Starts taking SIGINT and SIGTERM (platform::StopSignals) for the rest of the process
  /// (idempotent).
  static void Install();
  /// The line a stop that ends the program prints (a line end is added).
  static void SetStoppedLine(const std::string& line);

  /// Takes one Ctrl-C not yet taken as a press of Cancel; false when there is none.
  static bool TakeInterrupt();
  /// True once a SIGTERM came: a Cancel that also closes.
  static bool Terminated();
  /// True once any stop (Ctrl-C or SIGTERM) came.
  static bool Stopped();
  /// The exit code of a run a stop ended: 143 after a SIGTERM, else 130.
  static int StoppedExitCode();

  /// Marks the time of a build: no signal ends the program then. Once `Succeeded` was
  /// called, none ends it afterwards either, as its line would no longer be true.
  class Building {
   public:
    Building();
    ~Building();
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
    void Succeeded() { succeeded_ = true; }

   private:
    bool succeeded_ = false;
  };
  /// From here on the program ends by itself; signals are only recorded.
  static void Ending();
};

}  // namespace lodforge
