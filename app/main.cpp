/*
 * Parses the command line, stops with code 2 if that fails, and otherwise returns what app::run
 * gives.
 */
#include "app/command_line.h"
#include "app/fatal_stop.h"
#include "app/run.h"
#include "platform/system/free_memory.h"

int main(int argc, char** argv) {
  using namespace quillon;
  platform::bound_allocator_arenas();
  auto command_line = parse_command_line(argc, argv);
  if (!command_line) fatal_stop(command_line.error(), 2);
  return app::run(*command_line);
}
