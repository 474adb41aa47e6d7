/*
 * Reads and writes the refresh runs and their snapshots, and reads the store, destination and
 * district lists used beside them. A run is inserted as running, its snapshots are stored under
 * the returned id, and an update later records how it ended. The field tables serve as column
 * lists for much of the SQL, so names and order there are part of the queries. Writes that span
 * several statements share one transaction, and errors go back to the caller as storage errors.
 */
#include "app/wb_public/store/speed_tables.h"

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::wb_public {
namespace {

// Shared by the insert record and the stored record, so a column added here reaches both the
// INSERT and the SELECT. The names are used as SQL column names and must match the table.
std::vector<json::Field> snapshot_fields() {
  using namespace json::fields;
  using S = NewSpeedSnapshot;
  return {
      field<&S::refresh_id>("refresh_id"), field<&S::seller_id>("seller_id"),
      field<&S::nm_id>("nm_id"),           field<&S::dest_id>("dest_id"),
      field<&S::wh_id>("wh_id"),           field<&S::time1_days>("time1_days"),
      field<&S::time2_hours>("time2_hours"), field<&S::dist_km>("dist_km"),
      field<&S::priority>("priority"),     field<&S::qty>("qty"),
      field<&S::is_top_choice>("is_top_choice"),
  };
}

// The seller's runs after the newest ?2, the order of `list_speed_refreshes`.
constexpr std::string_view pruned_runs =
    "SELECT id FROM wb_warehouse_speed_refresh WHERE seller_id = ?1 "
    "ORDER BY started_at DESC, id DESC LIMIT -1 OFFSET ?2";

// Ends before any WHERE, so callers append their own condition with a leading space.
std::string refresh_select() {
  return "SELECT " + sqlite::column_list(SpeedRefreshRow::json_table()) + " FROM wb_warehouse_speed_refresh";
}

}  // namespace

const json::RecordTable& WbStoreRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WbStoreRow", {
      field<&WbStoreRow::wh_id>("wh_id"),
      field<&WbStoreRow::name>("name"),
      field<&WbStoreRow::office_name>("office_name"),
      field<&WbStoreRow::country>("country"),
      field<&WbStoreRow::is_virtual>("is_virtual"),
  }};
  return table;
}

const json::RecordTable& DestCatalogRow::json_table() {
  using namespace json::fields;
  using D = DestCatalogRow;
  static const json::RecordTable table{"DestCatalogRow", {
      field<&D::dest_id>("dest_id"),
      field<&D::region_id>("region_id"),
      field<&D::region_name>("region_name"),
      field<&D::city_name>("city_name"),
      field<&D::address>("address", optional),
      field<&D::population_thousand>("population_thousand"),
      field<&D::is_seo>("is_seo"),
      field<&D::federal_district>("federal_district", optional),
  }};
  return table;
}

// The optional fields are ones that `insert_speed_refresh` doesn't set; `finish_speed_refresh`
// supplies them when the run ends.
const json::RecordTable& SpeedRefreshRow::json_table() {
  using namespace json::fields;
  using R = SpeedRefreshRow;
  static const json::RecordTable table{"SpeedRefreshRow", {
      field<&R::id>("id"),
      field<&R::seller_id>("seller_id"),
      field<&R::started_at>("started_at"),
      field<&R::completed_at>("completed_at", optional),
      field<&R::skus_total>("skus_total"),
      field<&R::dests_total>("dests_total"),
      field<&R::requests_sent>("requests_sent"),
      field<&R::requests_failed>("requests_failed"),
      field<&R::duration_ms>("duration_ms", optional),
      field<&R::status>("status"),
      field<&R::error_message>("error_message", optional),
      field<&R::warnings_json>("warnings_json", optional),
  }};
  return table;
}

const json::RecordTable& NewSpeedSnapshot::json_table() {
  static const json::RecordTable table{"NewSpeedSnapshot", snapshot_fields()};
  return table;
}

const json::RecordTable& SpeedSnapshotRow::json_table() {
  using namespace json::fields;
  // The lambda runs once, when the static is first set up, and puts `id` ahead of the shared
  // columns. The insert record has no `id`, which leaves SQLite to assign it.
  static const json::RecordTable table{"SpeedSnapshotRow", [] {
    std::vector<json::Field> fields{field<&SpeedSnapshotRow::id>("id")};
    for (const json::Field& shared : snapshot_fields()) fields.push_back(shared);
    return fields;
  }()};
  return table;
}

// The columns are written out by hand in the order of `WbStoreRow::json_table`; a change to one
// list belongs in the other too.
std::expected<std::vector<WbStoreRow>, sqlite::Error> list_wb_stores(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT wh_id, name, office_name, country, is_virtual FROM wb_stores_data ORDER BY wh_id", {},
        sqlite::read_record<WbStoreRow>);
  });
}

// Here too the column list is kept by hand, matching `DestCatalogRow::json_table`. Sorting by
// region and then destination gives callers a fixed order.
std::expected<std::vector<DestCatalogRow>, sqlite::Error> list_dest_catalog(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT dest_id, region_id, region_name, city_name, address, population_thousand, is_seo, "
        "federal_district FROM wb_dest_catalog ORDER BY region_id, dest_id",
        {}, sqlite::read_record<DestCatalogRow>);
  });
}

std::expected<logistics::WarehouseDistrictMap, sqlite::Error> list_warehouse_districts(db::Database& database) {
  return database.with_connection(
      [](sqlite::Connection& connection) { return logistics::load_warehouse_district_map(connection); });
}

// Opens a run and returns its row id, which the snapshots and the closing update then refer to.
// Columns not named in the INSERT take their table defaults.
std::expected<std::int64_t, sqlite::Error> insert_speed_refresh(db::Database& database, std::int64_t seller_id,
                                                                std::string_view started_at, std::int32_t skus_total,
                                                                std::int32_t dests_total) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto inserted = connection.execute(
        "INSERT INTO wb_warehouse_speed_refresh (seller_id, started_at, skus_total, dests_total, status) "
        "VALUES (?1, ?2, ?3, ?4, 'running')",
        {seller_id, started_at, skus_total, dests_total});
    if (!inserted) return std::unexpected(inserted.error());
    // Asked for within the same connection call as the INSERT, because SQLite remembers only the
    // latest insert of a connection and a later one would replace the value.
    return connection.last_insert_rowid();
  });
}

// Overwrites the ending fields whatever status the run had, so a second call replaces the first
// ending. An id that matches no run changes nothing and still counts as success.
std::expected<void, sqlite::Error> finish_speed_refresh(db::Database& database, std::int64_t refresh_id,
                                                        const SpeedRefreshEnding& ending) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto updated = connection.execute(
        "UPDATE wb_warehouse_speed_refresh SET status = ?2, completed_at = ?3, requests_sent = ?4, "
        "requests_failed = ?5, duration_ms = ?6, error_message = ?7, warnings_json = ?8 WHERE id = ?1",
        {refresh_id, ending.status, ending.completed_at, ending.requests_sent, ending.requests_failed,
         ending.duration_ms, ending.error_message, ending.warnings_json});
    if (!updated) return std::unexpected(updated.error());
    return {};
  });
}

std::expected<std::vector<SpeedRefreshRow>, sqlite::Error> list_speed_refreshes(db::Database& database,
                                                                                std::int64_t seller_id,
                                                                                std::uint32_t limit) {
  // Runs with the same `started_at` are ordered by the higher id. `pruned_runs` sorts the same
  // way, so the runs that pruning keeps are those at the head of this list; change both together.
  const std::string sql = refresh_select() + " WHERE seller_id = ?1 ORDER BY started_at DESC, id DESC LIMIT ?2";
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, limit}, sqlite::read_record<SpeedRefreshRow>);
  });
}

std::expected<std::optional<SpeedRefreshRow>, sqlite::Error> get_speed_refresh(db::Database& database,
                                                                               std::int64_t refresh_id) {
  const std::string sql = refresh_select() + " WHERE id = ?1";
  return database.with_connection(
      [&](sqlite::Connection& connection) -> std::expected<std::optional<SpeedRefreshRow>, sqlite::Error> {
        auto rows = connection.query_rows(sql, {refresh_id}, sqlite::read_record<SpeedRefreshRow>);
        if (!rows) return std::unexpected(rows.error());
        // An unknown id is an empty result, not an error.
        if (rows->empty()) return std::nullopt;
        return std::move(rows->front());
      });
}

// Stores the rows in one transaction and returns how many were really added, which may be fewer
// than were given.
std::expected<std::uint64_t, sqlite::Error> insert_speed_snapshots(db::Database& database,
                                                                   std::span<const NewSpeedSnapshot> rows) {
  // Returns before a transaction is opened, as there is nothing to write.
  if (rows.empty()) return 0;
  const json::RecordTable& table = NewSpeedSnapshot::json_table();
  // Columns, placeholders and the parameters bound below come from the same field table, so they
  // agree in number and order. OR IGNORE skips a row that breaks a uniqueness, NOT NULL or CHECK
  // constraint and lets the batch go on.
  const std::string sql = fmt::format("INSERT OR IGNORE INTO wb_warehouse_speed_snapshot ({}) VALUES ({})",
                                      sqlite::column_list(table), sqlite::numbered_placeholders(table.fields().size()));
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::uint64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    std::uint64_t inserted = 0;
    for (const NewSpeedSnapshot& row : rows) {
      const auto params = sqlite::record_params(row);
      auto changed = connection.execute(sql, std::span<const sqlite::Param>(params));
      // Leaves without reaching the commit, so a failure partway doesn't commit the rows before
      // it.
      if (!changed) return std::unexpected(changed.error());
      // A skipped row reports 0 changes: three rows of which one is already stored add up to 2.
      inserted += static_cast<std::uint64_t>(*changed);
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return inserted;
  });
}

// The order by id matters beyond neatness: the speed rows are grouped in first-seen order and ties
// keep it, so an unsorted read could shuffle equal warehouses between calls.
std::expected<std::vector<SpeedSnapshotRow>, sqlite::Error> list_speed_snapshots(db::Database& database,
                                                                                 std::int64_t refresh_id) {
  const std::string sql = "SELECT " + sqlite::column_list(SpeedSnapshotRow::json_table()) +
                          " FROM wb_warehouse_speed_snapshot WHERE refresh_id = ?1 ORDER BY id";
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {refresh_id}, sqlite::read_record<SpeedSnapshotRow>);
  });
}

// Keeps the seller's newest `keep` runs and deletes the rest along with their snapshots. With runs
// 5, 4, 3 from newest to oldest and `keep` 2, run 3 goes; with 0 they all go. The status of a run
// plays no part in the choice.
std::expected<std::uint64_t, sqlite::Error> prune_speed_refreshes(db::Database& database, std::int64_t seller_id,
                                                                  std::uint32_t keep) {
  // SQLite accepts OFFSET only after a LIMIT, and the negative limit in `pruned_runs` means no
  // upper bound, so the subquery yields everything past the first `keep` runs.
  const std::string delete_snapshots = fmt::format(
      "DELETE FROM wb_warehouse_speed_snapshot WHERE seller_id = ?1 AND refresh_id IN ({})", pruned_runs);
  // Needs no seller condition of its own, since the subquery already picks ids of that seller
  // only.
  const std::string delete_runs = fmt::format("DELETE FROM wb_warehouse_speed_refresh WHERE id IN ({})", pruned_runs);
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::uint64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // Snapshots must go first. Both statements work out the old runs from the refresh table, so
    // once the runs were deleted the subquery would find none past `keep`, and their snapshots
    // would stay behind.
    if (auto removed = connection.execute(delete_snapshots, {seller_id, keep}); !removed) {
      return std::unexpected(removed.error());
    }
    auto removed_runs = connection.execute(delete_runs, {seller_id, keep});
    if (!removed_runs) return std::unexpected(removed_runs.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    // Counts the deleted runs only; the number of deleted snapshots is not reported.
    return static_cast<std::uint64_t>(*removed_runs);
  });
}

}  // namespace quillon::wb_public
