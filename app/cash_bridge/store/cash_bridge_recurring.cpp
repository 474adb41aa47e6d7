/*
 * Reads, writes and deletes recurring outflows in SQLite. The list runs its query inside
 * `with_connection` and turns each result row into a record, while saving and deleting hand their
 * SQL to the ledger's shared row helpers. The save statements and the value array depend on each
 * other by position.
 */
#include "app/cash_bridge/store/cash_bridge_recurring.h"

#include <array>

#include "app/ledger/store/row_saving.h"
#include "core/sqlite/record_row.h"

namespace quillon::cash_bridge {
namespace {

// The update writes the first 11 values; the insert adds the seller and `created_at` behind them.
constexpr ledger::SaveStatements recurring_saving{
    "UPDATE cash_bridge_recurring SET label = ?1, counterparty = ?2, category = ?3, amount_kopecks = ?4, "
    "cadence = ?5, day_of_month = ?6, weeks_per_month = ?7, expense_class = ?8, source = ?9, confidence = ?10, "
    "active = ?11 WHERE id = ?12",
    "INSERT INTO cash_bridge_recurring (label, counterparty, category, amount_kopecks, cadence, day_of_month, "
    "weeks_per_month, expense_class, source, confidence, active, seller_id, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
    11};

}  // namespace

std::expected<std::vector<CashBridgeRecurringRow>, sqlite::Error> list_cash_bridge_recurring(db::Database& database,
                                                                                             std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // The columns stand in the order of the record's field table; a field added there needs its
    // column at the same place here.
    return connection.query_rows(
        "SELECT id, seller_id, label, counterparty, category, amount_kopecks, cadence, day_of_month, "
        "weeks_per_month, expense_class, source, confidence, active, created_at FROM cash_bridge_recurring "
        "WHERE seller_id = ?1 ORDER BY expense_class, label",
        {seller_id}, sqlite::read_record<CashBridgeRecurringRow>);
  });
}

std::expected<std::int64_t, sqlite::Error> save_cash_bridge_recurring(db::Database& database,
                                                                      const CashBridgeRecurringRow& row) {
  // Seller and `created_at` must stay last: ?1 to ?11 mean the same in both statements, while ?12
  // is the id in the update but the seller in the insert.
  const std::array<sqlite::Param, 13> values{
      row.label,           row.counterparty, row.category, row.amount_kopecks, row.cadence,
      row.day_of_month,    row.weeks_per_month, row.expense_class, row.source, row.confidence,
      row.active,          row.seller_id,    row.created_at,
  };
  // Id 0 is passed on as no id, which stands for an insert; id 7 is passed on as 7.
  return ledger::save_row(database, row.id == 0 ? std::nullopt : std::optional(row.id), recurring_saving, values);
}

std::expected<void, sqlite::Error> delete_cash_bridge_recurring(db::Database& database, std::int64_t id) {
  return ledger::delete_row(database, "DELETE FROM cash_bridge_recurring WHERE id = ?1", id);
}

}  // namespace quillon::cash_bridge
