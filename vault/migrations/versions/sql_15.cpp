#include "vault/migrations/versions/sql_15.h"

namespace quillon::vault {

// NULL until a put finds the answer stored already; `fetched_at` stays the first put's.
const SqlBatch sql_v15{R"sql(BEGIN TRANSACTION;
ALTER TABLE raw_index ADD COLUMN stored_again_at TEXT;
COMMIT;)sql"};

}  // namespace quillon::vault
