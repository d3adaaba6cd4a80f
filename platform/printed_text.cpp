#include "platform/printed_text.h"

#include <cerrno>
#include <cstring>

namespace platform {

int FinishPrintedText(std::FILE* out, std::FILE* err, std::string_view program) {
  errno = 0;
  // ferror also catches a write that failed before the flush, errno then possibly stale.
  const bool flushed = std::fflush(out) == 0;
  const int error = errno;
  if (flushed && !std::ferror(out)) return 0;
  std::fprintf(err, "%.*s: cannot print the text: %s\n", static_cast<int>(program.size()), program.data(),
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

}  // namespace platform
