/*
 * Turns the bytes of a list into new bytes, keeping no state between calls. The three edits split
 * the input into views with SplitListLines, test each line and build a fresh string, so the input
 * itself is not changed.
 */
#include "listupdate/theater_list.h"

#include "platform/text_util.h"

namespace listupdate {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCarriageReturnLine = "\r\r\n";

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append(kLineEnd);
}
}  // namespace

// The views point into `bytes`, which must outlive them. Input that ends with a line end yields no
// extra empty line, as the loop stops once `start` reaches the size.
std::vector<std::string_view> SplitListLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, cr - start));
    start = cr + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

bool IsShortLine(std::string_view line) { return line.size() < 3; }

bool LineMatches(std::string_view listLine, std::string_view theaterLine) {
  return platform::EqualsIgnoreCase(listLine, theaterLine);
}

bool EndsWithLineEnd(std::string_view bytes) {
  if (bytes.empty() || bytes.back() == '\r') return true;
  return bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == kLineEnd;
}

std::optional<std::string> ListWithLineAdded(std::string_view bytes, std::string_view theaterLine) {
  for (std::string_view line : SplitListLines(bytes))
    if (LineMatches(line, theaterLine)) return std::nullopt;
  std::string out(bytes);
  // Without this the new line would run into an unterminated last line.
  if (!EndsWithLineEnd(bytes)) out.append(kLineEnd);
  AppendLine(out, theaterLine);
  // Read back, these three bytes split into two empty lines, which CleanedList drops as too short.
  out.append(kCarriageReturnLine);
  return out;
}

std::string ListWithLineRemoved(std::string_view bytes, std::string_view theaterLine) {
  std::string out;
  out.reserve(bytes.size() + kCarriageReturnLine.size());
  for (std::string_view line : SplitListLines(bytes))
    if (!IsShortLine(line) && !LineMatches(line, theaterLine)) AppendLine(out, line);
  out.append(kCarriageReturnLine);
  return out;
}

std::string CleanedList(std::string_view bytes) {
  std::string out;
  // Only a first guess: "abc\rdef\r" takes 8 bytes and comes out as 10, each lone CR growing to CR
  // LF.
  out.reserve(bytes.size());
  for (std::string_view line : SplitListLines(bytes))
    if (!IsShortLine(line)) AppendLine(out, line);
  return out;
}

}  // namespace listupdate
