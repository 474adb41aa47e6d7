/*
 * Writes supplies with a single insert-or-update statement per row and reads them back as records.
 * The statement's text depends only on whether a seller is given, and the values bound to it must
 * follow the same choice and the same order. The overload that takes a Database hands its
 * connection to the other one, so both write by the same rules. A new column has to be added to
 * the field table, the insert, the bound values and the select alike.
 */
#include "app/db/supplies.h"

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::db {

const json::RecordTable& SupplyRow::json_table() {
  using namespace json::fields;
  // Built on the first call and shared by later ones; C++ makes the initialisation of a local
  // static thread-safe. The fields marked optional are exactly those held in a std::optional, and
  // the order is that of the columns in list_sql.
  static const json::RecordTable table{"SupplyRow",
                                       {
                                           field<&SupplyRow::wb_supply_id>("wb_supply_id"),
                                           field<&SupplyRow::wb_preorder_id>("wb_preorder_id", optional),
                                           field<&SupplyRow::status_id>("status_id"),
                                           field<&SupplyRow::box_type_id>("box_type_id"),
                                           field<&SupplyRow::create_date>("create_date"),
                                           field<&SupplyRow::supply_date>("supply_date", optional),
                                           field<&SupplyRow::fact_date>("fact_date", optional),
                                           field<&SupplyRow::updated_date>("updated_date", optional),
                                           field<&SupplyRow::warehouse_id>("warehouse_id", optional),
                                           field<&SupplyRow::warehouse_name>("warehouse_name"),
                                           field<&SupplyRow::actual_warehouse_id>("actual_warehouse_id", optional),
                                           field<&SupplyRow::actual_warehouse_name>("actual_warehouse_name"),
                                           field<&SupplyRow::acceptance_cost>("acceptance_cost", optional),
                                           field<&SupplyRow::total_quantity>("total_quantity"),
                                           field<&SupplyRow::notes>("notes"),
                                           field<&SupplyRow::synced_at>("synced_at"),
                                       }};
  return table;
}

namespace {

// Without a seller the statement leaves the column out, so that its default applies (and the
// in-memory placeholder, which has no seller column, can be written too).
std::string upsert_sql(bool with_seller) {
  // The two {} are filled together, since a column without its ?16, or the reverse, would leave
  // the column and value counts unequal. In the conflict part `excluded` is the incoming row and a
  // bare column name is the stored one. With 120 stored in total_quantity, an incoming 0 leaves
  // 120 and an incoming 80 makes it 80. The dates have no such fallback: an incoming NULL
  // fact_date clears a stored one. datetime('now') is in UTC, to the second.
  return fmt::format(
      "INSERT INTO supplies (wb_supply_id, wb_preorder_id, status_id, box_type_id, create_date, supply_date, "
      "fact_date, updated_date, warehouse_id, warehouse_name, actual_warehouse_id, actual_warehouse_name, "
      "acceptance_cost, total_quantity, notes, synced_at{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, datetime('now'){}) "
      "ON CONFLICT(wb_supply_id) DO UPDATE SET "
      "wb_preorder_id = COALESCE(excluded.wb_preorder_id, wb_preorder_id), "
      "status_id = excluded.status_id, box_type_id = excluded.box_type_id, create_date = excluded.create_date, "
      "supply_date = excluded.supply_date, fact_date = excluded.fact_date, updated_date = excluded.updated_date, "
      "warehouse_id = COALESCE(excluded.warehouse_id, warehouse_id), "
      "warehouse_name = CASE WHEN excluded.warehouse_name <> '' THEN excluded.warehouse_name "
      "ELSE warehouse_name END, "
      "actual_warehouse_id = COALESCE(excluded.actual_warehouse_id, actual_warehouse_id), "
      "actual_warehouse_name = CASE WHEN excluded.actual_warehouse_name <> '' THEN excluded.actual_warehouse_name "
      "ELSE actual_warehouse_name END, "
      "acceptance_cost = COALESCE(excluded.acceptance_cost, acceptance_cost), "
      "total_quantity = CASE WHEN excluded.total_quantity > 0 THEN excluded.total_quantity "
      "ELSE total_quantity END, "
      "synced_at = datetime('now')",
      with_seller ? ", seller_id" : "", with_seller ? ", ?16" : "");
}

std::vector<sqlite::Param> supply_params(const SupplyRow& row, std::optional<std::int64_t> seller) {
  // Element n is bound to ?n: fifteen values ending with the notes. `synced_at` is left out
  // because the statement computes it itself.
  std::vector<sqlite::Param> params{
      row.wb_supply_id, row.wb_preorder_id,      row.status_id,           row.box_type_id,  row.create_date,
      row.supply_date,  row.fact_date,           row.updated_date,        row.warehouse_id, row.warehouse_name,
      row.actual_warehouse_id, row.actual_warehouse_name, row.acceptance_cost, row.total_quantity, row.notes};
  // The sixteenth value, matching the ?16 that upsert_sql adds only when there is a seller; both
  // must be given the same choice.
  if (seller) params.emplace_back(*seller);
  return params;
}

// `synced_at` is read leniently: a value that is not text reads as "".
constexpr std::string_view list_sql =
    "SELECT wb_supply_id, wb_preorder_id, status_id, box_type_id, create_date, supply_date, fact_date, "
    "updated_date, warehouse_id, warehouse_name, actual_warehouse_id, actual_warehouse_name, acceptance_cost, "
    "total_quantity, notes, CASE WHEN typeof(synced_at) = 'text' THEN synced_at ELSE '' END "
    "FROM supplies ORDER BY COALESCE(fact_date, create_date) DESC, wb_supply_id DESC";

}  // namespace

std::expected<std::int64_t, sqlite::Error> upsert_supplies(sqlite::Connection& connection,
                                                          std::span<const SupplyRow> rows,
                                                          std::optional<std::int64_t> seller) {
  // Built once for the whole run, because the seller is the same for all its rows.
  const std::string sql = upsert_sql(seller.has_value());
  auto written = run_for_each(connection, sql, rows, [&](const SupplyRow& row) { return supply_params(row, seller); });
  if (!written) return std::unexpected(written.error());
  // Counts the rows passed in, whether they were inserted or updated an existing supply. A supply
  // id given twice counts twice, and its second row is applied as an update over the first.
  return static_cast<std::int64_t>(rows.size());
}

std::expected<std::int64_t, sqlite::Error> upsert_supplies(Database& database, std::span<const SupplyRow> rows,
                                                          std::optional<std::int64_t> seller) {
  // The call inside passes a connection and so picks the overload above, not this one again. The
  // whole batch runs within one with_connection call.
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_supplies(connection, rows, seller); });
}

std::expected<std::vector<SupplyRow>, sqlite::Error> list_supplies(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // The supply id settles ties between equal dates; it is unique, being the conflict target of
    // the upsert, so the order of the list is fully determined.
    return connection.query_rows(list_sql, {}, sqlite::read_record<SupplyRow>);
  });
}

}  // namespace quillon::db
