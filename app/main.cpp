#include "app/command_line.h"
#include "app/fatal_stop.h"
#include "app/run.h"

int main(int argc, char** argv) {
  using namespace quillon;
  auto command_line = parse_command_line(argc, argv);
  if (!command_line) fatal_stop(command_line.error(), 2);
  return app::run(*command_line);
}
