#pragma once
// Schema version 15: a raw answer remembers when a put last stored it again, so that the clean-up
// by age counts from the latest time the answer was fetched, not from its first.

#include "vault/migrations/runner.h"

namespace quillon::vault {

extern const SqlBatch sql_v15;  // raw_index.stored_again_at

}  // namespace quillon::vault
