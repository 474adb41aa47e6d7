#pragma once
// Schema versions 2 to 8, each one SQL batch in its own transaction: the seller column on the
// version-1 tables, the raw layer, ledger links to raw blobs, promotions, compliance with the
// notification store, and reputation. No statement says IF NOT EXISTS: a table or column that
// already exists fails its version.

#include "vault/migrations/runner.h"

namespace quillon::vault {

extern const SqlBatch sql_v2;  // seller_id on the eleven user tables
extern const SqlBatch sql_v3;  // seller_id on the ten business tables
extern const SqlBatch sql_v4;  // raw_index, sync_cursors and their six cursors
extern const SqlBatch sql_v5;  // dds_transactions.raw_ref_sha, raw_index.content_type
extern const SqlBatch sql_v6;  // promotions
extern const SqlBatch sql_v7;  // compliance tables and notifications
extern const SqlBatch sql_v8;  // reviews, questions, seller rating history

}  // namespace quillon::vault
