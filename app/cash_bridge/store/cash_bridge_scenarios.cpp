/*
 * Keeps forecast scenarios in SQLite. Both reads append their own condition to one shared select
 * and decode rows through one mapping function, so they return the same fields. Saving and
 * deleting go through the ledger's row helpers, with an id of 0 deciding for the insert.
 */
#include "app/cash_bridge/store/cash_bridge_scenarios.h"

#include <array>
#include <string_view>

#include "app/ledger/store/row_saving.h"
#include "core/sqlite/record_row.h"

namespace quillon::cash_bridge {
namespace {

// Ends in a space because each query appends its WHERE clause directly. The 20 columns follow the
// record's field table, so both have to change together.
constexpr std::string_view scenario_select =
    "SELECT id, seller_id, name, horizon_weeks, anchor_date, opening_balance_override_kopecks, "
    "included_account_ids_json, buffer_kopecks, reserve_kopecks, wb_payouts_json, "
    "sales_assumption_kopecks_per_week, planned_outflows_json, recurring_overrides_json, last_rolled_at, "
    "personal_goal_kopecks, loan_json, accelerated_withdrawals_json, accelerated_fee_bps, created_at, updated_at "
    "FROM cash_bridge_scenario ";

// The update writes the first 17 values; the insert adds the seller and `created_at` behind them.
constexpr ledger::SaveStatements scenario_saving{
    "UPDATE cash_bridge_scenario SET name = ?1, horizon_weeks = ?2, anchor_date = ?3, "
    "opening_balance_override_kopecks = ?4, included_account_ids_json = ?5, buffer_kopecks = ?6, "
    "reserve_kopecks = ?7, wb_payouts_json = ?8, sales_assumption_kopecks_per_week = ?9, "
    "planned_outflows_json = ?10, recurring_overrides_json = ?11, last_rolled_at = ?12, "
    "personal_goal_kopecks = ?13, loan_json = ?14, accelerated_withdrawals_json = ?15, "
    "accelerated_fee_bps = ?16, updated_at = ?17 WHERE id = ?18",
    "INSERT INTO cash_bridge_scenario (name, horizon_weeks, anchor_date, opening_balance_override_kopecks, "
    "included_account_ids_json, buffer_kopecks, reserve_kopecks, wb_payouts_json, "
    "sales_assumption_kopecks_per_week, planned_outflows_json, recurring_overrides_json, last_rolled_at, "
    "personal_goal_kopecks, loan_json, accelerated_withdrawals_json, accelerated_fee_bps, updated_at, "
    "seller_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
    "?18, ?19)",
    17};

}  // namespace

// Used by the list and the single read alike; a row that can't be decoded comes back as a database
// error.
std::expected<CashBridgeScenarioRow, sqlite::Error> map_cash_bridge_scenario_row(const sqlite::Row& row) {
  return sqlite::read_record<CashBridgeScenarioRow>(row);
}

std::expected<std::vector<CashBridgeScenarioRow>, sqlite::Error> list_cash_bridge_scenarios(db::Database& database,
                                                                                            std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // The id settles ties: of ids 4 and 9 with equal `updated_at`, 9 comes first. Text order
    // matches time order only while the stamps share one sortable format.
    return connection.query_rows(std::string(scenario_select) + "WHERE seller_id = ?1 ORDER BY updated_at DESC, id DESC",
                                 {seller_id}, map_cash_bridge_scenario_row);
  });
}

std::expected<std::optional<CashBridgeScenarioRow>, sqlite::Error> get_cash_bridge_scenario(db::Database& database,
                                                                                            std::int64_t id) {
  auto rows = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(std::string(scenario_select) + "WHERE id = ?1", {id}, map_cash_bridge_scenario_row);
  });
  if (!rows) return std::unexpected(rows.error());
  // An unknown id is a success holding nothing, so callers must check for the error and for the
  // empty optional separately.
  if (rows->empty()) return std::nullopt;
  return std::move(rows->front());
}

std::expected<std::int64_t, sqlite::Error> upsert_cash_bridge_scenario(db::Database& database,
                                                                       const CashBridgeScenarioRow& row) {
  // `updated_at` goes before the seller because the update writes it too. ?18 is the id in the
  // update and the seller in the insert, so a new updatable field belongs ahead of the seller,
  // with both statements renumbered and the count 17 raised.
  const std::array<sqlite::Param, 19> values{
      row.name,
      row.horizon_weeks,
      row.anchor_date,
      row.opening_balance_override_kopecks,
      row.included_account_ids_json,
      row.buffer_kopecks,
      row.reserve_kopecks,
      row.wb_payouts_json,
      row.sales_assumption_kopecks_per_week,
      row.planned_outflows_json,
      row.recurring_overrides_json,
      row.last_rolled_at,
      row.personal_goal_kopecks,
      row.loan_json,
      row.accelerated_withdrawals_json,
      row.accelerated_fee_bps,
      row.updated_at,
      row.seller_id,
      row.created_at,
  };
  // Both stamps are stored as the row brings them; nothing here sets the time, so the caller fills
  // `updated_at` before each save.
  return ledger::save_row(database, row.id == 0 ? std::nullopt : std::optional(row.id), scenario_saving, values);
}

std::expected<void, sqlite::Error> delete_cash_bridge_scenario(db::Database& database, std::int64_t id) {
  return ledger::delete_row(database, "DELETE FROM cash_bridge_scenario WHERE id = ?1", id);
}

}  // namespace quillon::cash_bridge
