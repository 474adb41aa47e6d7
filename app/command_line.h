#pragma once
// The command line of `quillon`: `--headless` (print the launch address and open no window) and
// `--port N`. Anything else is refused with one line, which the start prints before it stops.

#include <expected>
#include <string>

namespace quillon {

struct CommandLine {
  bool headless = false;  // print the launch address only; open no window or browser
  int port = 0;           // 0: choose one
};

std::expected<CommandLine, std::string> parse_command_line(int argc, const char* const* argv);

}  // namespace quillon
