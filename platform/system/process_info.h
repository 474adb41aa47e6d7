#pragma once
// This process and this machine, as the vault lock names them.

#include <cstdint>
#include <string>

namespace quillon::platform {

std::uint32_t current_process_id();

// Whether a process with this id runs on this machine (one of another user counts too). Ids that
// name no single process (0, or too large for the system's process id) answer false.
bool is_process_alive(std::uint32_t pid);

// The machine's host name; "unknown" when it cannot be obtained or is not valid UTF-8. Never fails.
std::string current_host_name();

}  // namespace quillon::platform
