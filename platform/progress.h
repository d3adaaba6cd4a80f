#pragma once
// Progress of a long pass and the user's request to stop it, as the engines see them.

#include <string_view>

namespace platform {

/// The text fields a progress display may hold besides its pass title.
enum class ProgressField {
  Counter,        ///< a running count or "Textures: %d"
  SecondCounter,  ///< a second count, e.g. "fbm: %d"
  Description,    ///< a longer text describing the whole run
};

/// A progress display with a cancel query.
class Progress {
 public:
  virtual ~Progress() = default;
  /// Starts a pass: title text, bar range 0..range, position 0.
  virtual void Begin(std::string_view title, int range) = 0;
  /// Moves the bar to `position` within the current range.
  virtual void SetPosition(int position) = 0;
  /// Advances the bar by one.
  virtual void Step() = 0;
  /// Replaces one of the text fields.
  virtual void SetText(ProgressField field, std::string_view text) = 0;
  /// The pass ran to its end, whatever position it last showed: a display may show it
  /// whole. Never called for a pass that was stopped or failed. Displays that show only
  /// the position ignore it.
  virtual void Complete() {}
  /// True once the user asked to stop (Cancel, Abort, Ctrl-C). Polled between units of work.
  virtual bool CancelRequested() = 0;
};

/// A display that shows nothing and is never cancelled.
class NullProgress final : public Progress {
 public:
  void Begin(std::string_view, int) override {}
  void SetPosition(int) override {}
  void Step() override {}
  void SetText(ProgressField, std::string_view) override {}
  bool CancelRequested() override { return false; }
};

}  // namespace platform
