#pragma once
// The operating system's random generator, for identifiers that must not repeat.

#include <cstddef>
#include <span>

namespace quillon::platform {

// Fills `out` from the system's cryptographic generator. It does not fail: a process whose
// generator is broken cannot make ids safely and is ended.
void fill_random_bytes(std::span<std::byte> out);

}  // namespace quillon::platform
