/*
 * Creates the reference tables of versions 10 and 11, with the history and speed-refresh tables
 * beside them, and fills the references from built-in seeds. Each seeder counts the rows of its
 * target first and writes only into an empty one, so rows already there are never mixed with seed
 * rows. Offices get a zone derived from their district, and destinations get their region's name
 * and district joined in from a separate list. The history, snapshot and refresh tables start
 * empty. No transaction is opened here; the first error stops a seeder and is returned.
 */
#include "vault/migrations/versions/versions_10_11.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "vault/migrations/seeds/destinations.h"
#include "vault/migrations/seeds/offices.h"
#include "vault/migrations/seeds/stores.h"
#include "vault/migrations/versions/create_and_seed.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace {

// The unique `office_name` is what the office seed's OR IGNORE relies on. In the history, UNIQUE
// (computed_for_date, seller_id, source) leaves room for one value per day and seller from each
// source, so a recomputation for the same day has to replace the row, not add one.
constexpr std::string_view tables_v10 = R"sql(
CREATE TABLE wb_warehouse_geo (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    office_name TEXT NOT NULL UNIQUE,
    federal_district TEXT NOT NULL,
    unified_zone TEXT,
    office_id INTEGER,
    is_active INTEGER NOT NULL DEFAULT 1,
    notes TEXT
);
CREATE INDEX idx_wwg_fo ON wb_warehouse_geo(federal_district);
CREATE TABLE localization_index_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    computed_at TEXT NOT NULL,
    computed_for_date TEXT NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1,
    localization_index REAL NOT NULL,
    distribution_index REAL NOT NULL,
    total_orders INTEGER NOT NULL,
    local_orders INTEGER NOT NULL,
    exception_orders INTEGER NOT NULL,
    source TEXT NOT NULL DEFAULT 'computed',
    UNIQUE (computed_for_date, seller_id, source)
);
CREATE INDEX idx_lih_date ON localization_index_history(computed_for_date DESC, seller_id);
)sql";

// Stores and destinations are keyed by the ids in the seed data, not by generated ones. The
// snapshot's unique key includes `refresh_id`, so successive refreshes can hold the same article,
// destination and warehouse side by side. The indexes with a WHERE clause cover only flagged rows,
// and SQLite uses them only for queries whose own condition implies that flag.
constexpr std::string_view tables_v11 = R"sql(
CREATE TABLE wb_stores_data (
    wh_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    office_name TEXT NOT NULL,
    type INTEGER NOT NULL,
    transit INTEGER,
    country TEXT NOT NULL,
    is_virtual INTEGER NOT NULL DEFAULT 0,
    synced_at TEXT NOT NULL
);
CREATE INDEX idx_wb_stores_office ON wb_stores_data(office_name);
CREATE INDEX idx_wb_stores_country ON wb_stores_data(country);
CREATE TABLE wb_dest_catalog (
    dest_id INTEGER PRIMARY KEY,
    region_id INTEGER NOT NULL,
    region_name TEXT NOT NULL,
    city_name TEXT NOT NULL,
    address TEXT,
    population_thousand INTEGER NOT NULL,
    is_seo INTEGER NOT NULL DEFAULT 0,
    federal_district TEXT
);
CREATE INDEX idx_wb_dest_region ON wb_dest_catalog(region_id);
CREATE INDEX idx_wb_dest_seo ON wb_dest_catalog(is_seo) WHERE is_seo = 1;
CREATE TABLE wb_warehouse_speed_snapshot (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    refresh_id INTEGER NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1,
    nm_id INTEGER NOT NULL,
    dest_id INTEGER NOT NULL,
    wh_id INTEGER NOT NULL,
    time1_days INTEGER NOT NULL,
    time2_hours INTEGER NOT NULL,
    dist_km INTEGER NOT NULL,
    priority INTEGER NOT NULL,
    qty INTEGER NOT NULL,
    is_top_choice INTEGER NOT NULL DEFAULT 0,
    UNIQUE (refresh_id, nm_id, dest_id, wh_id, seller_id)
);
CREATE INDEX idx_wsnap_refresh ON wb_warehouse_speed_snapshot(refresh_id);
CREATE INDEX idx_wsnap_seller_wh ON wb_warehouse_speed_snapshot(seller_id, wh_id);
CREATE INDEX idx_wsnap_top ON wb_warehouse_speed_snapshot(seller_id, dest_id, is_top_choice)
    WHERE is_top_choice = 1;
CREATE TABLE wb_warehouse_speed_refresh (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    started_at TEXT NOT NULL,
    completed_at TEXT,
    skus_total INTEGER NOT NULL,
    dests_total INTEGER NOT NULL,
    requests_sent INTEGER NOT NULL DEFAULT 0,
    requests_failed INTEGER NOT NULL DEFAULT 0,
    duration_ms INTEGER,
    status TEXT NOT NULL DEFAULT 'pending',
    error_message TEXT,
    warnings_json TEXT
);
CREATE INDEX idx_wrefresh_seller_started ON wb_warehouse_speed_refresh(seller_id, started_at DESC);
)sql";

// `office_id` and `notes` are not seeded and stay NULL. If the seed list names an office twice,
// the first entry is kept.
constexpr std::string_view insert_office =
    "INSERT OR IGNORE INTO wb_warehouse_geo\n"
    "                (office_name, federal_district, unified_zone, is_active)\n"
    "             VALUES (?1, ?2, ?3, 1)";

// A repeated `wh_id` is skipped without an error, so the first seed with that id is the one
// stored.
constexpr std::string_view insert_store =
    "INSERT OR IGNORE INTO wb_stores_data\n"
    "                    (wh_id, name, office_name, type, transit, country, is_virtual, synced_at)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// The parameters are not in the table's column order.
constexpr std::string_view insert_destination =
    "INSERT OR IGNORE INTO wb_dest_catalog\n"
    "                    (dest_id, city_name, address, region_id, region_name,\n"
    "                     federal_district, population_thousand, is_seo)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// Two districts each share one zone; the others have none.
std::optional<std::string_view> unified_zone(std::string_view district) {
  // Districts are compared as exact text: "ЮФО" and "СКФО" both give "Юг", while "ЦФО" falls
  // through to no value and leaves the nullable `unified_zone` column unset. A full district name
  // in the seeds would fall through in the same way.
  if (district == "ЮФО" || district == "СКФО") return "Юг";
  if (district == "СФО" || district == "ДВФО") return "Восток";
  return std::nullopt;
}

// Expects a query that returns one row with one integer, as a count does: 0 gives true, 1 or more
// gives false. A failed query is returned as an error and never taken for an empty table, which
// would start a seeding.
std::expected<bool, VaultError> is_empty(sqlite::Connection& connection, std::string_view count_query) {
  auto rows = query_single_row(connection, count_query, {}, integer_reader);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return *rows < 1;
}

std::expected<void, VaultError> seed_stores(sqlite::Connection& connection, std::string_view synced_at) {
  for (const seeds::StoreSeed& store : seeds::store_seeds()) {
    if (auto inserted = execute_statement(connection, insert_store,
                                          {store.wh_id, store.name, store.office_name, store.type, store.transit,
                                           store.country, store.is_virtual, synced_at});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

// Precondition: every destination seed's `region_id` occurs in destination_regions(), since the
// match is dereferenced directly. Add a new region to that list together with its first
// destination. The search is linear and runs once per destination.
const seeds::DestinationRegion& region_of(const seeds::DestinationSeed& destination) {
  const auto regions = seeds::destination_regions();
  return *std::ranges::find(regions, destination.region_id, &seeds::DestinationRegion::region_id);
}

std::expected<void, VaultError> seed_destinations(sqlite::Connection& connection) {
  for (const seeds::DestinationSeed& destination : seeds::destination_seeds()) {
    const seeds::DestinationRegion& region = region_of(destination);
    // The region's fields sit in the middle of the argument list because the values follow ?1 to
    // ?8 of the statement, not the table's columns; swapping two texts here would compile and
    // store them in the wrong columns.
    if (auto inserted = execute_statement(connection, insert_destination,
                                          {destination.dest_id, destination.city_name, destination.address,
                                           region.region_id, region.region_name, region.federal_district,
                                           destination.population_thousand, destination.is_seo ? 1 : 0});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

}  // namespace

std::expected<void, VaultError> seed_v10(sqlite::Connection& connection) {
  auto empty = is_empty(connection, queries::warehouse_geo_count);
  if (!empty) return std::unexpected(std::move(empty.error()));
  // The check is needed despite OR IGNORE, which skips only names still present: without it, an
  // office deleted or renamed in a filled table would come back on the next seeding.
  if (!*empty) return {};
  for (const seeds::OfficeSeed& office : seeds::office_seeds()) {
    if (auto inserted = execute_statement(connection, insert_office,
                                          {office.office_name, office.federal_district,
                                           unified_zone(office.federal_district)});
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
  }
  return {};
}

// The two tables are judged separately, and both counts are read before anything is written. With
// 0 stores and 3 destinations, the stores are seeded and the destinations left alone; with both
// empty, stores go first, and an error there means the destinations are not attempted.
std::expected<void, VaultError> seed_v11(sqlite::Connection& connection) {
  auto no_stores = is_empty(connection, queries::store_count);
  if (!no_stores) return std::unexpected(std::move(no_stores.error()));
  auto no_destinations = is_empty(connection, queries::destination_count);
  if (!no_destinations) return std::unexpected(std::move(no_destinations.error()));
  // Leaves before the clock is read when both tables have rows.
  if (!*no_stores && !*no_destinations) return {};
  // One whole-second stamp for every seeded store.
  const std::string synced_at = time::format_pattern(time::active_clock().now().utc, time::utc_seconds_form);
  if (*no_stores) {
    if (auto seeded = seed_stores(connection, synced_at); !seeded) return seeded;
  }
  if (*no_destinations) return seed_destinations(connection);
  return {};
}

// Passes the version's table script and its seeder on together; seed_v10 queries
// `wb_warehouse_geo`, so the tables must exist before it runs.
std::expected<void, VaultError> migrate_v10(sqlite::Connection& connection) {
  return create_and_seed(connection, tables_v10, seed_v10);
}

// The same pairing for version 11, whose seeder reads and fills two of the four tables created.
std::expected<void, VaultError> migrate_v11(sqlite::Connection& connection) {
  return create_and_seed(connection, tables_v11, seed_v11);
}

}  // namespace quillon::vault
