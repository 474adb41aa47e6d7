#pragma once
// Starting other programs: always from an argument vector, found on PATH, never through a shell,
// so no argument is ever read as a command.

#include <expected>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillon::platform {

struct ProgramOutput {
  int exit_code = 0;  // 128 + the signal's number when a signal ended it
  std::string standard_output;
};

// Starts `argv` (program first) with standard input from /dev/null and the other streams
// inherited, and leaves it running; a background thread reaps it when it ends.
std::expected<void, std::string> start_program(const std::vector<std::string>& argv);

// Runs `argv` to its end and answers its exit code and what it wrote on standard output.
std::expected<ProgramOutput, std::string> run_program(const std::vector<std::string>& argv);

// Whether a program of that name can be started from PATH.
bool is_on_path(const std::string& program);

}  // namespace quillon::platform
