#pragma once
// The user's annotations and planned actions drawn on the charts (table `chart_events`), each bound
// to any number of products (`event_skus`) and campaigns (`event_campaigns`); an event without
// products applies to all. Each write runs in one transaction: a failing statement leaves the three
// tables as they were.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct ChartEventRow {
  std::int64_t id = 0;
  std::string date;
  std::string event_type;
  std::string description;
  std::string status;
  std::optional<std::string> planned_date;
  std::optional<std::string> executed_date;
  std::string created_at;  // SQLite's datetime('now') at the insert; an update keeps it
  std::vector<std::int64_t> sku_ids;
  std::vector<std::int64_t> campaign_ids;

  static const json::RecordTable& json_table();
};

// Every event, newest `date` text first, with its bindings in the order the database gives them.
std::expected<std::vector<ChartEventRow>, sqlite::Error> list_chart_events(Database& database);

// The writes take what the user sets on an event: its `id` and `created_at` are not used.

// Stores the event and its bindings; returns the new id. A binding repeated in one list breaks the
// binding table's key and stores nothing.
std::expected<std::int64_t, sqlite::Error> insert_chart_event(Database& database, const ChartEventRow& event);

// Rewrites the event's columns and replaces its bindings. An id without a row changes nothing; with
// bindings it fails on the foreign key.
std::expected<void, sqlite::Error> update_chart_event_row(Database& database, std::int64_t id,
                                                          const ChartEventRow& event);

// Deletes the event and its bindings; an id without a row succeeds.
std::expected<void, sqlite::Error> delete_chart_event_row(Database& database, std::int64_t id);

}  // namespace quillon::db
