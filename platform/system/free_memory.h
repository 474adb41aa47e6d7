#pragma once
// How the process gives the memory it freed back to the system. The C library's allocator gives a
// thread that allocates while another does an arena of its own (up to eight per core), and an
// arena keeps what was freed in it for its own later allocations: after a burst of calls served on
// many threads, each thread's arena holds on to the burst's memory for good. So the start bounds
// the arenas, and the shell returns what is free once a burst is over.

namespace quillon::platform {

// At most two arenas, however many threads allocate. Call first thing in main, before any thread
// starts (an arena made before stays).
void bound_allocator_arenas();

// Gives every arena's free memory back to the system. It walks the whole heap under the arenas'
// locks, so it is for a moment when little goes on.
void return_free_memory();

}  // namespace quillon::platform
