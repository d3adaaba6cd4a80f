/*
 * Meets the shared start-up call with an empty body, leaving both references untouched.
 */
#include "platform/program_start.h"

namespace platform {

void StartProgram(int&, char**&) {}

}  // namespace platform
