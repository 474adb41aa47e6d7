#pragma once
// The end of a start that cannot go on (a bad command line, a failed vault step, an application
// context or shell that cannot be built): one line on standard error, then the process ends at once
// with the caller's exit code; the standard streams are flushed, no destructor or exit handler runs.

#include <string_view>

namespace quillon {

// Writes one line to standard error and ends the process at once with `exit_code`.
[[noreturn]] void fatal_stop(std::string_view message, int exit_code);

}  // namespace quillon
