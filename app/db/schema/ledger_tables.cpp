/*
 * Defines the ledger's tables and the journal's indexes as SQL text that creation_batch joins and
 * set_up_schema runs at every open. IF NOT EXISTS leaves a table already there as it is, so a new
 * column reaches older files only if additive_columns.cpp adds it too. Transactions sit in the
 * middle: they point at accounts, categories and counterparties, and fund allocations point at
 * them.
 */
#include "app/db/schema/ledger_tables.h"

namespace quillon::db::schema {

// The name is not declared unique here, because an older file may still hold duplicates;
// deduplicate_ledger adds the unique index once they are merged. AUTOINCREMENT keeps the id of a
// deleted account from being given out again.
const std::string_view dds_accounts_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  account_num TEXT,
  bank_bic TEXT,
  acc_type TEXT NOT NULL DEFAULT 'bank',
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1
);
)sql";

// A NULL parent_id marks a top-level category. With foreign keys enforced, deleting a parent lifts
// its children to the top level, and the delete fails if one of them meets a top-level category of
// its own name under the unique index of deduplicate_ledger.
const std::string_view dds_categories_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id INTEGER,
  name TEXT NOT NULL,
  flow_type TEXT,
  pnl_group TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY(parent_id) REFERENCES dds_categories(id) ON DELETE SET NULL
);
)sql";

// Losing the default category only clears the column; the counterparty itself stays.
const std::string_view dds_counterparties_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_counterparties (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  inn TEXT,
  cp_type TEXT NOT NULL DEFAULT 'supplier',
  default_category_id INTEGER,
  FOREIGN KEY(default_category_id) REFERENCES dds_categories(id) ON DELETE SET NULL
);
)sql";

// The partial index makes an imported row's hash unique and leaves rows typed in by hand free. The
// forecast reads the pending payments and the newest import through the two small partial indexes
// instead of scanning the journal for each; each holds only the rows its read wants.
const std::string_view dds_transactions_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  direction TEXT NOT NULL,
  amount REAL NOT NULL,
  account_id INTEGER,
  to_account_id INTEGER,
  category_id INTEGER,
  counterparty_id INTEGER,
  description TEXT NOT NULL DEFAULT '',
  payment_status TEXT NOT NULL DEFAULT 'paid',
  expected_date TEXT,
  doc_number TEXT,
  comment TEXT,
  source TEXT NOT NULL DEFAULT 'manual',
  import_hash TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  FOREIGN KEY(account_id) REFERENCES dds_accounts(id) ON DELETE SET NULL,
  FOREIGN KEY(to_account_id) REFERENCES dds_accounts(id) ON DELETE SET NULL,
  FOREIGN KEY(category_id) REFERENCES dds_categories(id) ON DELETE SET NULL,
  FOREIGN KEY(counterparty_id) REFERENCES dds_counterparties(id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_dds_tx_date ON dds_transactions(date);
CREATE INDEX IF NOT EXISTS idx_dds_tx_category ON dds_transactions(category_id);
CREATE INDEX IF NOT EXISTS idx_dds_tx_account ON dds_transactions(account_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_dds_tx_hash ON dds_transactions(import_hash) WHERE import_hash IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_dds_tx_pending ON dds_transactions(expected_date) WHERE payment_status = 'pending';
CREATE INDEX IF NOT EXISTS idx_dds_tx_imported ON dds_transactions(created_at) WHERE source LIKE 'import%';
)sql";

// category_id cannot be NULL, so a rule goes with its category instead of being cleared as a
// transaction's category is.
const std::string_view dds_mapping_rules_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_mapping_rules (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  match_field TEXT NOT NULL,
  match_value TEXT NOT NULL,
  category_id INTEGER NOT NULL,
  priority INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY(category_id) REFERENCES dds_categories(id) ON DELETE CASCADE
);
)sql";

// With foreign keys enforced, an allocation goes with its transaction or its fund account, so a
// merge of accounts has to repoint fund_account_id before it deletes a duplicate.
const std::string_view dds_fund_allocations_ddl = R"sql(
CREATE TABLE IF NOT EXISTS dds_fund_allocations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  transaction_id INTEGER NOT NULL,
  fund_account_id INTEGER NOT NULL,
  amount REAL NOT NULL,
  FOREIGN KEY(transaction_id) REFERENCES dds_transactions(id) ON DELETE CASCADE,
  FOREIGN KEY(fund_account_id) REFERENCES dds_accounts(id) ON DELETE CASCADE
);
)sql";

}  // namespace quillon::db::schema
