#pragma once

#include <string_view>

namespace quillon {

// Writes one line to standard error and ends the process at once with `exit_code`.
[[noreturn]] void fatal_stop(std::string_view message, int exit_code);

}  // namespace quillon
