/*
 * Stores and reads plan values, each operation under one hold of the database lock. The listings
 * turn their columns into PlanValueRow through read_record, while both upserts meet in
 * bulk_upsert_plan_values, which runs one statement per row inside a transaction. The paged read
 * walks the table by key instead of by offset: the caller passes the key of the last row it has,
 * and the query goes on from there. The json_table functions describe the same structs for JSON.
 */
#include "app/db/plan_values.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db {

// The SELECTs below name their columns in the order of these fields, so a field added or moved
// here needs the same change in each of them.
const json::RecordTable& PlanValueRow::json_table() {
  using namespace json::fields;
  // A function-local static is built on the first call, safely even with several threads, and the
  // reference handed out stays good for later calls.
  static const json::RecordTable table{"PlanValueRow",
                                       {
                                           field<&PlanValueRow::id>("id", optional),
                                           field<&PlanValueRow::date>("date"),
                                           field<&PlanValueRow::product_id>("product_id"),
                                           field<&PlanValueRow::plan_metric>("plan_metric"),
                                           field<&PlanValueRow::value>("value"),
                                       }};
  return table;
}

// These three fields are the sort key of the page query. `id` settles the order between several
// metrics of one product on one day, so no row is skipped or given twice at a page's edge.
const json::RecordTable& PlanValueKey::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PlanValueKey",
                                       {
                                           field<&PlanValueKey::date>("date"),
                                           field<&PlanValueKey::product_id>("product_id"),
                                           field<&PlanValueKey::id>("id"),
                                       }};
  return table;
}

// A default-made query has empty filter parts, no `after` and a limit of 50, and so asks for the
// first fifty rows of the whole table.
const json::RecordTable& PlanValuesQuery::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PlanValuesQuery",
                                       {
                                           field<&PlanValuesQuery::search>("search", defaulted),
                                           field<&PlanValuesQuery::date_from>("date_from", defaulted),
                                           field<&PlanValuesQuery::date_to>("date_to", defaulted),
                                           field<&PlanValuesQuery::after>("after", optional),
                                           field<&PlanValuesQuery::limit>("limit", defaulted),
                                       }};
  return table;
}

const json::RecordTable& PlanValuesPage::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PlanValuesPage",
                                       {
                                           field<&PlanValuesPage::total>("total"),
                                           field<&PlanValuesPage::matching>("matching"),
                                           field<&PlanValuesPage::rows>("rows"),
                                       }};
  return table;
}

namespace {

// The filter's conditions, each on when its part is given: ?1 the search, ?2 the first day, ?3 the
// last.
constexpr std::string_view filter_sql =
    "(?1 = '' OR instr(CAST(product_id AS TEXT), ?1) > 0) AND (?2 = '' OR date >= ?2) AND (?3 = '' OR date <= ?3)";

// SQLite accepts this conflict target only if a unique index covers exactly these three columns.
// The existing row is updated in place, so it keeps its id.
constexpr std::string_view upsert_sql =
    "INSERT INTO plan_values (date, product_id, plan_metric, value) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT(date, product_id, plan_metric) DO UPDATE SET value = excluded.value";

// The order is that of ?1 to ?4 in upsert_sql. `id` is not bound, so an id given by the caller has
// no effect on what is written.
std::array<sqlite::Param, 4> upsert_params(const PlanValueRow& row) {
  return {row.date, row.product_id, row.plan_metric, row.value};
}

}  // namespace

// The order stops at the product: several metrics of one product on one day come in no promised
// order.
std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values(Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT id, date, product_id, plan_metric, value FROM plan_values ORDER BY date DESC, product_id", {},
        sqlite::read_record<PlanValueRow>);
  });
}

std::expected<PlanValuesPage, sqlite::Error> read_plan_values_page(Database& database, const PlanValuesQuery& query) {
  // The inner SELECT has no WHERE and counts the whole table, the outer one only what the filter
  // keeps. A search for 12 keeps the products 12, 512 and 3125. Only the constant filter text is
  // formatted in, while the caller's values are bound as parameters, which lets the statement be
  // built once.
  static const std::string count_sql = fmt::format(
      "SELECT (SELECT COUNT(*) FROM plan_values), COUNT(*) FROM plan_values WHERE {}", filter_sql);
  // After the key's row: an earlier day, or the same day and a greater product, or the same product
  // and a later row. The bound on the day alone is what the day's index takes.
  static const std::string page_sql = fmt::format(
      "SELECT id, date, product_id, plan_metric, value FROM plan_values WHERE {} AND (?4 IS NULL OR (date <= ?4 "
      "AND (date < ?4 OR product_id > ?5 OR (product_id = ?5 AND id > ?6)))) "
      "ORDER BY date DESC, product_id, id LIMIT ?7",
      filter_sql);
  // The filter's ?1 to ?3 mean the same in both statements, so the page's parameters below must
  // begin with these three in this order.
  const std::array<sqlite::Param, 3> filter{query.search, query.date_from, query.date_to};
  const auto read_counts = [](const sqlite::Row& row) -> std::expected<std::pair<std::int64_t, std::int64_t>, sqlite::Error> {
    auto total = row.get<std::int64_t>(0);
    if (!total) return std::unexpected(std::move(total.error()));
    auto matching = row.get<std::int64_t>(1);
    if (!matching) return std::unexpected(std::move(matching.error()));
    return std::pair{*total, *matching};
  };
  // Counts and page are read under the same hold, so no other user of the Database can write
  // between them and make them disagree.
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<PlanValuesPage, sqlite::Error> {
    auto counts = connection.query_one(count_sql, std::span<const sqlite::Param>(filter), read_counts);
    if (!counts) return std::unexpected(std::move(counts.error()));
    // Without a key, ?4 is NULL and switches the whole key condition off. After the key
    // (2024-05-02, product 7, id 31) come id 32 of the same product and day, product 8 of that day
    // whatever its id, and any product of 2024-05-01, but nothing of 2024-05-03.
    const PlanValueKey* after = query.after ? &*query.after : nullptr;
    const std::array<sqlite::Param, 7> params{
        query.search,
        query.date_from,
        query.date_to,
        after ? sqlite::Param(after->date) : sqlite::Param(nullptr),
        after ? sqlite::Param(after->product_id) : sqlite::Param(nullptr),
        after ? sqlite::Param(after->id) : sqlite::Param(nullptr),
        query.limit,
    };
    // The limit goes to SQLite as given: 0 yields no rows, and a negative number means no limit.
    auto rows = connection.query_rows(page_sql, std::span<const sqlite::Param>(params), sqlite::read_record<PlanValueRow>);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return PlanValuesPage{counts->first, counts->second, std::move(*rows)};
  });
}

std::expected<std::vector<PlanValueRow>, sqlite::Error> list_plan_values_between(Database& database,
                                                                                 std::string_view first_day,
                                                                                 std::string_view last_day) {
  // Comparing as text follows the calendar only while the days are written alike, year first and
  // zero-padded: 2024-03-09 sorts before 2024-03-10.
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT id, date, product_id, plan_metric, value FROM plan_values WHERE date >= ?1 AND date <= ?2 "
        "ORDER BY date, product_id",
        {first_day, last_day}, sqlite::read_record<PlanValueRow>);
  });
}

// The span only borrows the caller's row for the length of the call.
std::expected<void, sqlite::Error> upsert_plan_value(Database& database, const PlanValueRow& row) {
  return bulk_upsert_plan_values(database, std::span(&row, 1));
}

std::expected<void, sqlite::Error> bulk_upsert_plan_values(Database& database, std::span<const PlanValueRow> rows) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // A deferred transaction takes SQLite's write lock at the first write, so an empty span begins
    // and commits without taking it. A failing row returns before the commit, and the transaction
    // ends unwritten.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (auto written = run_for_each(connection, upsert_sql, rows, upsert_params); !written) return written;
    return transaction->commit();
  });
}

std::expected<void, sqlite::Error> delete_plan_value_row(Database& database, std::string_view date,
                                                         std::int64_t product_id, std::string_view plan_metric) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // The three conditions together are the upsert's conflict key, so one row at most goes. A
    // DELETE that matches nothing is no error to SQLite.
    return run_statement(connection,
                         "DELETE FROM plan_values WHERE date = ?1 AND product_id = ?2 AND plan_metric = ?3",
                         {date, product_id, plan_metric});
  });
}

}  // namespace quillon::db
