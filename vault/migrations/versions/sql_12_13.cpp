/*
 * Holds two SQL texts that the migration runner executes in order: the first creates two tables,
 * and the second widens one of them, so 13 depends on 12. Each text carries its own BEGIN and
 * COMMIT, so its changes arrive together. The NOT NULL columns added by 13 need their defaults,
 * because SQLite refuses such a column without one; existing scenarios then read 0 and 250.
 */
#include "vault/migrations/versions/sql_12_13.h"

namespace quillon::vault {

// An insert must supply the NOT NULL columns that have no default, such as `anchor_date`,
// `cadence` and both timestamps. `weeks_per_month` has a default but no NOT NULL, so an explicit
// NULL is stored as NULL and not as 4.33. The index on seller and `active` also serves a search by
// seller alone, as the seller comes first.
const SqlBatch sql_v12{R"sql(BEGIN TRANSACTION;
CREATE TABLE cash_bridge_scenario (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    name TEXT NOT NULL,
    horizon_weeks INTEGER NOT NULL DEFAULT 8,
    anchor_date TEXT NOT NULL,
    opening_balance_override_kopecks INTEGER,
    included_account_ids_json TEXT,
    buffer_kopecks INTEGER NOT NULL DEFAULT 0,
    reserve_kopecks INTEGER NOT NULL DEFAULT 0,
    wb_payouts_json TEXT,
    sales_assumption_kopecks_per_week INTEGER,
    planned_outflows_json TEXT,
    recurring_overrides_json TEXT,
    last_rolled_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX idx_cbs_seller ON cash_bridge_scenario(seller_id);
CREATE TABLE cash_bridge_recurring (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    label TEXT NOT NULL,
    counterparty TEXT,
    category TEXT,
    amount_kopecks INTEGER NOT NULL,
    cadence TEXT NOT NULL,
    day_of_month INTEGER,
    weeks_per_month REAL DEFAULT 4.33,
    expense_class TEXT NOT NULL DEFAULT 'floating_mandatory',
    source TEXT NOT NULL,
    confidence REAL,
    active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
);
CREATE INDEX idx_cbr_seller ON cash_bridge_recurring(seller_id, active);
COMMIT;)sql"};

// The early-withdrawal fee is in basis points (250 = 2.5 %), an integer so that no rounding creeps in.
const SqlBatch sql_v13{R"sql(BEGIN TRANSACTION;
ALTER TABLE cash_bridge_scenario ADD COLUMN personal_goal_kopecks INTEGER NOT NULL DEFAULT 0;
ALTER TABLE cash_bridge_scenario ADD COLUMN loan_json TEXT;
ALTER TABLE cash_bridge_scenario ADD COLUMN accelerated_withdrawals_json TEXT;
ALTER TABLE cash_bridge_scenario ADD COLUMN accelerated_fee_bps INTEGER NOT NULL DEFAULT 250;
COMMIT;)sql"};

}  // namespace quillon::vault
