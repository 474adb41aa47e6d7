#include "vault/migrations/versions/sql_14.h"

namespace quillon::vault {

// NULL for entries never claimed, and for those claimed before the column existed.
const SqlBatch sql_v14{R"sql(BEGIN TRANSACTION;
ALTER TABLE response_queue ADD COLUMN claimed_by TEXT;
COMMIT;)sql"};

}  // namespace quillon::vault
