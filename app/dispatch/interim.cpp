/*
 * Builds the Russian "not implemented yet" reply with the command's name inserted.
 */
#include "app/dispatch/interim.h"

#include <fmt/format.h>

namespace quillon::app {

std::string not_implemented(std::string_view command) {
  return fmt::format("Команда {} пока не реализована", command);
}

}  // namespace quillon::app
