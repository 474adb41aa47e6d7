#pragma once
// The five tables of the warehouse-speed feature: the reference lists of the marketplace's
// warehouses (`wb_stores_data`), of the polled destinations (`wb_dest_catalog`) and of the warehouse
// districts (`wb_warehouse_geo`, shared with logistics), and the runs of the refresh
// (`wb_warehouse_speed_refresh`) with their snapshot rows (`wb_warehouse_speed_snapshot`).
//
// Every operation takes the `Database` lock for its whole run and returns the storage error
// unchanged ("db mutex poisoned" once a holder has left by an exception); the callers add the
// user's texts. The snapshot insert and the prune each run in one transaction: a failure leaves the
// tables as they were. One field table per record drives its JSON and row forms; the select lists
// name the columns in field order.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/logistics/districts.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::wb_public {

struct WbStoreRow {
  std::int64_t wh_id = 0;
  std::string name;         // "Коледино WB"
  std::string office_name;  // "Коледино", the key into `wb_warehouse_geo`
  std::string country;
  bool is_virtual = false;

  static const json::RecordTable& json_table();
};

struct DestCatalogRow {
  std::int64_t dest_id = 0;
  std::int32_t region_id = 0;
  std::string region_name;
  std::string city_name;
  std::optional<std::string> address;
  std::int32_t population_thousand = 0;
  bool is_seo = false;
  std::optional<std::string> federal_district;

  static const json::RecordTable& json_table();
};

struct SpeedRefreshRow {
  std::int64_t id = 0;
  std::int64_t seller_id = 1;
  std::string started_at;
  std::optional<std::string> completed_at;  // none while the run is under way
  std::int32_t skus_total = 0;
  std::int32_t dests_total = 0;
  std::int32_t requests_sent = 0;
  std::int32_t requests_failed = 0;
  std::optional<std::int64_t> duration_ms;
  std::string status;  // "running", "completed", "cancelled", "failed" (or "pending")
  std::optional<std::string> error_message;
  std::optional<std::string> warnings_json;

  static const json::RecordTable& json_table();
};

struct NewSpeedSnapshot {
  std::int64_t refresh_id = 0;
  std::int64_t seller_id = 1;
  std::int64_t nm_id = 0;
  std::int64_t dest_id = 0;
  std::int64_t wh_id = 0;
  std::uint32_t time1_days = 0;
  std::uint32_t time2_hours = 0;
  std::uint32_t dist_km = 0;
  std::int64_t priority = 0;
  std::uint32_t qty = 0;
  bool is_top_choice = false;

  bool operator==(const NewSpeedSnapshot&) const = default;
  static const json::RecordTable& json_table();
};

struct SpeedSnapshotRow : NewSpeedSnapshot {
  std::int64_t id = 0;

  static const json::RecordTable& json_table();  // `id` first, then the snapshot's fields
};

// Ordered by `wh_id`.
std::expected<std::vector<WbStoreRow>, sqlite::Error> list_wb_stores(db::Database& database);
// Ordered by `region_id`, then `dest_id`.
std::expected<std::vector<DestCatalogRow>, sqlite::Error> list_dest_catalog(db::Database& database);
// The active rows of `wb_warehouse_geo`, office name → district, in one read.
std::expected<logistics::WarehouseDistrictMap, sqlite::Error> list_warehouse_districts(db::Database& database);

// A "running" run started at `started_at`; returns its id.
std::expected<std::int64_t, sqlite::Error> insert_speed_refresh(db::Database& database, std::int64_t seller_id,
                                                                std::string_view started_at, std::int32_t skus_total,
                                                                std::int32_t dests_total);

struct SpeedRefreshEnding {
  std::string_view status;
  std::optional<std::string> completed_at;
  std::int32_t requests_sent = 0;
  std::int32_t requests_failed = 0;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> error_message;
  std::optional<std::string> warnings_json;
};

// Writes the ending into the run's row; an id without a row changes nothing.
std::expected<void, sqlite::Error> finish_speed_refresh(db::Database& database, std::int64_t refresh_id,
                                                        const SpeedRefreshEnding& ending);

// The seller's newest `limit` runs by `started_at`, then `id`, both descending.
std::expected<std::vector<SpeedRefreshRow>, sqlite::Error> list_speed_refreshes(db::Database& database,
                                                                                std::int64_t seller_id,
                                                                                std::uint32_t limit);
// The run of that id, of any seller.
std::expected<std::optional<SpeedRefreshRow>, sqlite::Error> get_speed_refresh(db::Database& database,
                                                                               std::int64_t refresh_id);

// Stores the rows in one transaction, skipping any that repeats a stored (refresh, nm, dest, wh,
// seller); returns how many were stored. An empty list does not touch the database.
std::expected<std::uint64_t, sqlite::Error> insert_speed_snapshots(db::Database& database,
                                                                   std::span<const NewSpeedSnapshot> rows);
// The run's rows by `id`.
std::expected<std::vector<SpeedSnapshotRow>, sqlite::Error> list_speed_snapshots(db::Database& database,
                                                                                 std::int64_t refresh_id);

// Removes the seller's runs after its newest `keep` (with their snapshots) in one transaction;
// returns the number of runs removed.
std::expected<std::uint64_t, sqlite::Error> prune_speed_refreshes(db::Database& database, std::int64_t seller_id,
                                                                  std::uint32_t keep);

}  // namespace quillon::wb_public
