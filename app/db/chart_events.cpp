/*
 * Stores and reads chart events together with the SKUs and campaigns bound to them, which live in
 * two tables of their own. Reading fetches the events and both binding tables separately and joins
 * them in memory by event id. Writing changes the event and its bindings inside one transaction,
 * so an event is not committed with half of its bindings. Each operation runs inside a single
 * `with_connection` call, and a failed statement ends it before the commit.
 */
#include "app/db/chart_events.h"

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db {

namespace {

// The fields stored in `chart_events` itself, in column order; the bindings follow in the record.
std::vector<json::Field> event_column_fields() {
  using namespace json::fields;
  // Shared by the row mapping and the JSON table, so a column added here shows up in both. The
  // SELECT in `list_chart_events` names the same eight columns in the same order and has to change
  // along with it.
  return {
      field<&ChartEventRow::id>("id"),
      field<&ChartEventRow::date>("date"),
      field<&ChartEventRow::event_type>("event_type"),
      field<&ChartEventRow::description>("description"),
      field<&ChartEventRow::status>("status"),
      field<&ChartEventRow::planned_date>("planned_date", optional),
      field<&ChartEventRow::executed_date>("executed_date", optional),
      field<&ChartEventRow::created_at>("created_at"),
  };
}

// The row mapping of the event query, which reads the columns without the bindings.
const json::RecordTable& event_columns() {
  // Kept apart from `json_table`, which also lists `sku_ids` and `campaign_ids`; the event query
  // returns no such columns to read them from.
  static const json::RecordTable table{"ChartEventRow", event_column_fields()};
  return table;
}

std::expected<ChartEventRow, sqlite::Error> read_event(const sqlite::Row& row) {
  ChartEventRow event;
  if (auto read = sqlite::read_fields(row, event_columns(), &event); !read) return std::unexpected(read.error());
  return event;
}

using Binding = std::pair<std::int64_t, std::int64_t>;  // event id, bound id

std::expected<Binding, sqlite::Error> read_binding(const sqlite::Row& row) {
  // Columns are read by position, so a binding query must select the event id first and the bound
  // id second.
  auto event_id = row.get<std::int64_t>(0);
  if (!event_id) return std::unexpected(event_id.error());
  auto bound_id = row.get<std::int64_t>(1);
  if (!bound_id) return std::unexpected(bound_id.error());
  return Binding{*event_id, *bound_id};
}

// The bound ids of each event, in the order the query yields them.
std::expected<std::unordered_map<std::int64_t, std::vector<std::int64_t>>, sqlite::Error> read_bindings(
    sqlite::Connection& connection, std::string_view sql) {
  auto rows = connection.query_rows(sql, {}, read_binding);
  if (!rows) return std::unexpected(rows.error());
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> by_event;
  // Events without bindings get no entry in the map; `take` turns that absence into an empty list.
  for (const auto& [event_id, bound_id] : *rows) by_event[event_id].push_back(bound_id);
  return by_event;
}

std::vector<std::int64_t> take(std::unordered_map<std::int64_t, std::vector<std::int64_t>>& by_event,
                               std::int64_t event_id) {
  const auto found = by_event.find(event_id);
  // Moves the list out instead of copying it, so it can be taken once per event. Looking it up
  // with `find` avoids adding an empty entry for an event without bindings.
  return found == by_event.end() ? std::vector<std::int64_t>{} : std::move(found->second);
}

// Opens no transaction itself: the caller must hold one, otherwise a failure among the campaigns
// would leave the event and its SKUs stored without them.
std::expected<void, sqlite::Error> insert_bindings(sqlite::Connection& connection, std::int64_t event_id,
                                                   const ChartEventRow& event) {
  // Both INSERT statements take the event id as ?1 and the bound id as ?2, so one binder serves
  // them both.
  const auto bind = [event_id](std::int64_t bound_id) { return std::array<sqlite::Param, 2>{event_id, bound_id}; };
  if (auto skus = run_for_each(connection, "INSERT INTO event_skus (event_id, nm_id) VALUES (?1, ?2)",
                               std::span<const std::int64_t>(event.sku_ids), bind);
      !skus) {
    return skus;
  }
  return run_for_each(connection, "INSERT INTO event_campaigns (event_id, advert_id) VALUES (?1, ?2)",
                      std::span<const std::int64_t>(event.campaign_ids), bind);
}

}  // namespace

const json::RecordTable& ChartEventRow::json_table() {
  using namespace json::fields;
  // The lambda is called on the spot because the static table needs its complete field list when
  // it is constructed. The two lists come last, after the stored columns.
  static const json::RecordTable table{"ChartEventRow", [] {
                                         auto fields = event_column_fields();
                                         fields.push_back(field<&ChartEventRow::sku_ids>("sku_ids"));
                                         fields.push_back(field<&ChartEventRow::campaign_ids>("campaign_ids"));
                                         return fields;
                                       }()};
  return table;
}

// Three queries instead of one join: an event with 3 SKUs and 2 campaigns would come back from a
// join as 6 rows to be untangled.
std::expected<std::vector<ChartEventRow>, sqlite::Error> list_chart_events(Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) -> std::expected<std::vector<ChartEventRow>, sqlite::Error> {
        // Newest date first. Events that share a date come in no guaranteed order, since the query
        // has no second sort key.
        auto events = connection.query_rows(
            "SELECT id, date, event_type, description, status, planned_date, executed_date, created_at "
            "FROM chart_events ORDER BY date DESC",
            {}, read_event);
        if (!events) return events;
        auto skus = read_bindings(connection, "SELECT event_id, nm_id FROM event_skus ORDER BY event_id");
        if (!skus) return std::unexpected(skus.error());
        auto campaigns =
            read_bindings(connection, "SELECT event_id, advert_id FROM event_campaigns ORDER BY event_id");
        if (!campaigns) return std::unexpected(campaigns.error());
        for (ChartEventRow& event : *events) {
          event.sku_ids = take(*skus, event.id);
          event.campaign_ids = take(*campaigns, event.id);
        }
        return events;
      });
}

// The `id` and `created_at` of the passed event are not written. The new id is the return value,
// and the caller gets it only once the commit has succeeded.
std::expected<std::int64_t, sqlite::Error> insert_chart_event(Database& database, const ChartEventRow& event) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    // A deferred transaction takes SQLite's write lock at its first writing statement, not when it
    // begins.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto inserted = run_statement(connection,
                                      "INSERT INTO chart_events "
                                      "(date, event_type, description, status, planned_date, executed_date) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                      {event.date, event.event_type, event.description, event.status,
                                       event.planned_date, event.executed_date});
        !inserted) {
      return std::unexpected(inserted.error());
    }
    // Read before the bindings are inserted, because an insert into another rowid table on this
    // connection would replace the value.
    const std::int64_t id = connection.last_insert_rowid();
    if (auto bound = insert_bindings(connection, id, event); !bound) return std::unexpected(bound.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return id;
  });
}

// Replaces the bindings as a whole rather than comparing them: with SKUs 1 and 2 stored and 2 and
// 3 passed, both old rows go and 2 and 3 are inserted. An empty list therefore removes the
// bindings of that kind. `created_at` stays as it was, and the target is the `id` argument, not
// `event.id`.
std::expected<void, sqlite::Error> update_chart_event_row(Database& database, std::int64_t id,
                                                          const ChartEventRow& event) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto updated = run_statement(connection,
                                     "UPDATE chart_events SET date=?1, event_type=?2, description=?3, status=?4, "
                                     "planned_date=?5, executed_date=?6 WHERE id=?7",
                                     {event.date, event.event_type, event.description, event.status,
                                      event.planned_date, event.executed_date, id});
        !updated) {
      return updated;
    }
    // Has to run before `insert_bindings`, or it would delete the rows just written.
    for (std::string_view unbind : {"DELETE FROM event_skus WHERE event_id = ?1",
                                    "DELETE FROM event_campaigns WHERE event_id = ?1"}) {
      if (auto unbound = run_statement(connection, unbind, {id}); !unbound) return unbound;
    }
    if (auto bound = insert_bindings(connection, id, event); !bound) return bound;
    return transaction->commit();
  });
}

std::expected<void, sqlite::Error> delete_chart_event_row(Database& database, std::int64_t id) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // The bindings go explicitly, before the event, although the foreign keys would cascade.
    for (std::string_view statement : {"DELETE FROM event_campaigns WHERE event_id = ?1",
                                       "DELETE FROM event_skus WHERE event_id = ?1",
                                       "DELETE FROM chart_events WHERE id = ?1"}) {
      // Each of the three statements has ?1 as its sole parameter, so the same argument list fits
      // them all.
      if (auto deleted = run_statement(connection, statement, {id}); !deleted) return deleted;
    }
    // The outcome of the commit is the answer, so success is reported only when the deletions have
    // really been committed.
    return transaction->commit();
  });
}

}  // namespace quillon::db
