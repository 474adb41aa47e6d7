#pragma once
// The unit of work of the asynchronous runtime, and the spawner through which native code starts it.

#include <functional>

namespace quillon::runtime {

// One piece of work. Move-only, so that a task can own what it must answer (a call's reply).
using Task = std::move_only_function<void()>;

// Starts a task detached: nothing awaits, joins or aborts it. The command dispatcher moves each
// asynchronous call into a task through this; tests hand in spawners that run at once or hold tasks.
using Spawner = std::function<void(Task)>;

}  // namespace quillon::runtime
