#pragma once
// The line a console build ends with: what it made, of which theater, in how long; or,
// when it did not succeed, that it stopped and left the theater as it was.

#include <cstdint>
#include <string>

namespace lodforge {

/// What a build did, as its last line tells it.
struct BuildSummary {
  bool succeeded = false;
  bool level3Only = false;    ///< levels 1 and 0 were skipped
  bool levels01Only = false;  ///< levels 3 to 5 and the far tiles were skipped
  std::uint32_t farTiles = 0;
  std::string theaterDir;  ///< as the console's lines name it
  double seconds = 0;
};

/// "lodforge: built levels 1, 0, 3, 4, 5 and 1234 far tiles of DIR in 12.3 s", or
/// "lodforge: stopped after 0.4 s; DIR is unchanged" for a build that did not succeed.
std::string BuildSummaryLine(const BuildSummary& summary);

}  // namespace lodforge
