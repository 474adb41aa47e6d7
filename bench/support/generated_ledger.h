#pragma once
// A cash-flow ledger made up for the benchmarks: a migrated vault database in a temporary folder
// (removed with the object) whose seeded accounts (the first `accounts` of the ten) and 22
// categories get counterparties, mapping rules and a journal of the shape asked for, the same on
// every run (a fixed seed). Income, expenses and taxes go to the articles of their type, transfers
// move money between two different accounts; open rows are "pending" with an expected date or
// "planned"; descriptions and names are Russian texts of the usual lengths. fill_ledger writes the
// same into a vault of the caller's (the generated seller's, seller_vault.h).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "bench/support/generated_vault.h"

namespace quillon::bench {

struct LedgerShape {
  std::size_t transactions = 100'000;
  int days = 730;  // from first_day on
  std::string first_day = "2023-01-01";
  std::size_t counterparties = 500;
  double open_share = 0.05;
  double transfer_share = 0.10;
  double tax_share = 0.03;
  std::int64_t accounts = 10;  // of the seeded ten, from the first; at least two
  std::size_t mapping_rules = 0;
};

// The counterparties, mapping rules and journal of `shape` in one transaction of its own, on a
// connection whose lock the caller holds, outside any transaction.
std::expected<void, sqlite::Error> fill_ledger(sqlite::Connection& connection, const LedgerShape& shape);

class GeneratedLedger {
 public:
  explicit GeneratedLedger(const LedgerShape& shape = {});

  // None when the vault could not be made; error() tells why.
  db::Database* database() { return error_.empty() ? vault_.database() : nullptr; }
  const std::string& error() const { return error_; }

 private:
  GeneratedVault vault_;
  std::string error_;
};

}  // namespace quillon::bench
