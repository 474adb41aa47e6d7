#include "platform/system/free_memory.h"

#include <malloc.h>

namespace quillon::platform {

namespace {

// The threads then queue for an arena now and then; each keeps a cache of small blocks of its own,
// so most allocations take no lock at all.
constexpr int kArenas = 2;

}  // namespace

void bound_allocator_arenas() { mallopt(M_ARENA_MAX, kArenas); }

void return_free_memory() { malloc_trim(0); }

}  // namespace quillon::platform
