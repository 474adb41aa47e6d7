/*
 * Reads the arguments after the program name from left to right and stops at the first one it
 * can't accept, so the caller gets either complete settings or one message.
 */
#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace quillon {

namespace {

std::expected<int, std::string> parse_port(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // Comparing the end refuses text such as "80a", where a number parses but a character is left
  // over.
  if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::unexpected("--port takes a number from 1 to 65535, not \"" + std::string(text) + "\"");
  }
  return port;
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--headless") {
      line.headless = true;
    } else if (argument == "--port" && i + 1 < argc) {
      // Steps past the value; a trailing `--port` without one ends in the usage message.
      auto port = parse_port(argv[++i]);
      if (!port) return std::unexpected(port.error());
      line.port = *port;
    } else {
      return std::unexpected("unknown argument \"" + std::string(argument) +
                             "\"; usage: quillon [--headless] [--port N]");
    }
  }
  return line;
}

}  // namespace quillon
