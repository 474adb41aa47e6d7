/*
 * Runs the forecast's fixed SQL reads for one seller and turns rows into structs. List queries
 * share `read_rows`, which collects mapped rows into a vector, whereas the detector's ledger read
 * streams each row to a callback. Those reads pass database errors to the caller;
 * `read_data_freshness` absorbs them and keeps fallback values. The mappers here fetch columns by
 * number, so the order of a SELECT list and its mapper must change together.
 */
#include "app/cash_bridge/store/cash_bridge_ledger_reads.h"

#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "app/cash_bridge/money.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::cash_bridge {
namespace {

// `Row` cannot be deduced and has to be named by the caller. `params` is held by value here, so
// the span passed to the query stays valid while it runs.
template <class Row, class Mapper>
std::expected<std::vector<Row>, sqlite::Error> read_rows(db::Database& database, std::string_view sql,
                                                         std::vector<sqlite::Param> params, Mapper&& mapper) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return connection.query_rows(sql, std::span<const sqlite::Param>(params), mapper); });
}

// Columns are label, amount and expected date, as selected in `list_planned_dds_payments`. The
// texts are read as owned strings because the results are kept after the statement has moved on.
// The sign is dropped: -2500.5 roubles become 250050 kopecks.
std::expected<PlannedDdsPaymentRow, sqlite::Error> map_planned_payment(const sqlite::Row& row) {
  auto label = row.get<std::string>(0);
  if (!label) return std::unexpected(label.error());
  auto amount = row.get<double>(1);
  if (!amount) return std::unexpected(amount.error());
  auto expected_date = row.get<std::string>(2);
  if (!expected_date) return std::unexpected(expected_date.error());
  return PlannedDdsPaymentRow{std::move(*label), cash_bridge::kopecks_from_rub(std::fabs(*amount)),
                              std::move(*expected_date)};
}

// Columns read in order, so the first that fails is the one reported.
std::expected<RecurringLedgerRow, sqlite::Error> map_recurring_ledger_row(const sqlite::Row& row) {
  // Holds views instead of strings, which spares a copy per row; the visitor must copy whatever it
  // wants to keep.
  RecurringLedgerRow read;
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(std::move(date.error()));
  read.date = *date;
  auto amount = row.get<double>(1);
  if (!amount) return std::unexpected(std::move(amount.error()));
  read.amount = *amount;
  // Pairs each column number with its target. Category comes before counterparty, as in the
  // SELECT; both are texts, so a swap would compile and run yet mix up the names.
  const std::pair<int, std::string_view*> texts[] = {
      {2, &read.direction}, {3, &read.category}, {4, &read.counterparty}, {5, &read.description}};
  for (const auto& [column, text] : texts) {
    auto value = row.get<std::string_view>(column);
    if (!value) return std::unexpected(std::move(value.error()));
    *text = *value;
  }
  return read;
}

}  // namespace

const json::RecordTable& DataFreshness::json_table() {
  using namespace json::fields;
  // Only the two timestamps are optional; `dds_empty` has an answer even when its read failed.
  static const json::RecordTable table{"DataFreshness", {
      field<&DataFreshness::dds_empty>("dds_empty"),
      field<&DataFreshness::last_bank_import>("last_bank_import", optional),
      field<&DataFreshness::last_wb_sync>("last_wb_sync", optional),
  }};
  return table;
}

std::expected<void, sqlite::Error> visit_recurring_ledger_rows(
    db::Database& database, std::int64_t seller_id, const std::function<void(const RecurringLedgerRow&)>& visit) {
  // `visit` runs while the connection is held, so slow work inside it keeps other users of the
  // database waiting.
  return database.with_connection([&](sqlite::Connection& connection) {
    // LEFT JOIN keeps transactions that have no category or counterparty, which an inner join
    // would drop. COALESCE turns the missing names into "", which the detector then trims to none.
    return connection.visit_rows(
        "SELECT t.date, t.amount, t.direction, COALESCE(c.name, ''), COALESCE(p.name, ''), "
        "COALESCE(t.description, '') FROM dds_transactions t LEFT JOIN dds_categories c ON c.id = t.category_id "
        "LEFT JOIN dds_counterparties p ON p.id = t.counterparty_id WHERE t.seller_id = ?1",
        {seller_id}, map_recurring_ledger_row, visit);
  });
}

std::expected<std::vector<DdsIncomeRow>, sqlite::Error> list_dds_income_between(db::Database& database,
                                                                                std::int64_t seller_id,
                                                                                const std::string& after,
                                                                                const std::string& up_to) {
  // The lower bound is excluded and the upper one included, so consecutive ranges that share a
  // boundary day count its income once. Comparing texts works because year, month and day stand in
  // that order at fixed width.
  return read_rows<DdsIncomeRow>(database,
                                 "SELECT date, amount FROM dds_transactions WHERE seller_id = ?1 "
                                 "AND direction = 'income' AND date > ?2 AND date <= ?3 ORDER BY date",
                                 {seller_id, after, up_to}, sqlite::read_record<DdsIncomeRow>);
}

std::expected<std::vector<DdsIncomeRow>, sqlite::Error> list_paid_dds_expenses_before(db::Database& database,
                                                                                      std::int64_t seller_id,
                                                                                      const std::string& before) {
  // A NULL status never equals 'paid', hence the separate test. The parentheses matter: AND binds
  // tighter than OR, so without them rows of other sellers could match. No order is requested,
  // since `suggest_reserve` sums by month whatever the order.
  return read_rows<DdsIncomeRow>(database,
                                 "SELECT date, amount FROM dds_transactions WHERE seller_id = ?1 "
                                 "AND direction = 'expense' AND (payment_status = 'paid' OR payment_status IS NULL) "
                                 "AND date < ?2",
                                 {seller_id, before}, sqlite::read_record<DdsIncomeRow>);
}

std::expected<std::vector<PlannedDdsPaymentRow>, sqlite::Error> list_planned_dds_payments(db::Database& database,
                                                                                          std::int64_t seller_id,
                                                                                          const std::string& from,
                                                                                          const std::string& to) {
  // NULLIF turns a description that is blank after trimming into NULL, so that COALESCE can supply
  // the default label; COALESCE alone would let "" through. The range applies to `expected_date`,
  // not to the transaction's `date`.
  return read_rows<PlannedDdsPaymentRow>(
      database,
      "SELECT COALESCE(NULLIF(TRIM(description), ''), 'Плановый платёж'), amount, expected_date "
      "FROM dds_transactions WHERE seller_id = ?1 AND payment_status = 'pending' AND direction = 'expense' "
      "AND expected_date IS NOT NULL AND expected_date >= ?2 AND expected_date <= ?3 ORDER BY expected_date",
      {seller_id, from, to}, map_planned_payment);
}

DataFreshness read_data_freshness(db::Database& database, std::int64_t seller_id) {
  // Starts at the fallbacks, an empty ledger and no timestamps, and each successful read below
  // replaces its own value.
  DataFreshness freshness;
  // A refused lock leaves every value at its fallback, as failed reads do.
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // EXISTS stops at the first row where a count would read them all.
    auto any = connection.query_one("SELECT EXISTS (SELECT 1 FROM dds_transactions WHERE seller_id = ?1)", {seller_id},
                                    sqlite::first_column<bool>);
    // A failed read counts as empty. The error test must come first, because only a successful
    // result may be dereferenced.
    freshness.dds_empty = !any || !*any;
    // The newest import from the end of its partial index, where MAX would walk all of it.
    auto imported = connection.query_one(
        "SELECT (SELECT created_at FROM dds_transactions WHERE seller_id = ?1 AND source LIKE 'import%' "
        "ORDER BY created_at DESC LIMIT 1)",
        {seller_id},
        sqlite::first_column<std::optional<std::string>>);
    // The outer SELECT returns one row even when there is no import, with NULL as its value. No
    // import therefore reads as an empty optional rather than as a missing row.
    if (imported) freshness.last_bank_import = std::move(*imported);
    // MAX over no rows likewise gives a single NULL, so a seller without reports ends up with no
    // value here.
    auto synced = connection.query_one("SELECT MAX(rr_dt) FROM financial_reports WHERE seller_id = ?1", {seller_id},
                                       sqlite::first_column<std::optional<std::string>>);
    if (synced) freshness.last_wb_sync = std::move(*synced);
    // Success is returned whatever the three reads did, as their failures have already been
    // settled one by one.
    return {};
  });
  return freshness;
}

}  // namespace quillon::cash_bridge
