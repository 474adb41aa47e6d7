#pragma once
// The fixed table of every command of the application (183: 163 synchronous, 20 asynchronous),
// one entry per name, and its exact lookup: case-sensitive, nothing trimmed, no prefixes.

#include <span>
#include <string_view>

#include "app/dispatch/command.h"

namespace quillon::app {

// In the order of the command families.
std::span<const CommandEntry> command_table();

// The entry with exactly this name, or null.
const CommandEntry* find_command(std::string_view name);

}  // namespace quillon::app
