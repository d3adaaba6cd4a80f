#pragma once
// The bytes of theater.lst and the three edits made to them, without any file access.
//
// Reading: a line ends at a carriage return, and a line feed right after it belongs to
// that line end; a lone line feed is part of the line; a last line without a line end is
// still a line. Writing: every line ends with CR LF. Lines are compared whole, blanks
// included, without regard to letter case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listupdate {

/// The lines of a list, without their line ends.
std::vector<std::string_view> SplitListLines(std::string_view bytes);

/// Fewer than 3 characters (empty lines included); such lines are dropped from the list.
bool IsShortLine(std::string_view line);

/// True when both lines are equal after conversion to lower case.
bool LineMatches(std::string_view listLine, std::string_view theaterLine);

/// True when the list is empty or its last line has a line end.
bool EndsWithLineEnd(std::string_view bytes);

/// The list after adding `theaterLine`: the old bytes, a line end when the last line had
/// none, the line with CR LF, then a line holding one CR (CR CR LF). Nothing when a line
/// already matches (the list stays as it is).
std::optional<std::string> ListWithLineAdded(std::string_view bytes, std::string_view theaterLine);

/// The list without short lines and without every line that matches, then a line holding
/// one CR.
std::string ListWithLineRemoved(std::string_view bytes, std::string_view theaterLine);

/// The list without short lines, every line ending with CR LF.
std::string CleanedList(std::string_view bytes);

}  // namespace listupdate
