#pragma once
// Schema version 14: a queue entry remembers which process claimed it for its post, so that an entry
// still being posted is told apart from one that a process ended while its post was under way.

#include "vault/migrations/runner.h"

namespace quillon::vault {

extern const SqlBatch sql_v14;  // response_queue.claimed_by

}  // namespace quillon::vault
