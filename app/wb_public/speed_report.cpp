/*
 * Puts the speed report together from the database and the calculation engines. It picks a run,
 * reads that run's snapshots and the shared store, destination and district lists, and hands them
 * to the engines. A failed read ends the work at once with its error text, so no partly filled
 * report is returned.
 */
#include "app/wb_public/speed_report.h"

#include <string_view>

#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "app/wb_public/texts.h"
#include "core/json/record.h"

namespace quillon::wb_public {
namespace {

// Applies only when the newest run is looked up; a run asked for by id is not checked against it.
constexpr std::int64_t seller_id = 1;

// Has three outcomes: an error text, an empty optional when no run matches, or the run. The caller
// must test the outer result before the inner one.
std::expected<std::optional<SpeedRefreshRow>, std::string> chosen_run(db::Database& database,
                                                                      std::optional<std::int64_t> refresh_id) {
  if (refresh_id) {
    return db::with_error_text(get_speed_refresh(database, *refresh_id), texts::read_refresh_row_failed);
  }
  auto newest = db::with_error_text(list_speed_refreshes(database, seller_id, 1), texts::read_latest_refresh_failed);
  if (!newest) return std::unexpected(newest.error());
  if (newest->empty()) return std::nullopt;
  return std::move(newest->front());
}

}  // namespace

const json::RecordTable& WarehouseSpeedReport::json_table() {
  using namespace json::fields;
  using R = WarehouseSpeedReport;
  static const json::RecordTable table{"WarehouseSpeedReport", {
      field<&R::refresh>("refresh"),
      field<&R::per_warehouse>("per_warehouse"),
      field<&R::priority_map>("priority_map"),
      field<&R::region_coverage>("region_coverage"),
      field<&R::warnings>("warnings"),
  }};
  return table;
}

std::expected<std::optional<WarehouseSpeedReport>, std::string> get_warehouse_speed_report_v2(
    std::optional<std::int64_t> refresh_id, app::AppState& state) {
  db::Database& database = *state.db;
  auto run = chosen_run(database, refresh_id);
  if (!run) return std::unexpected(run.error());
  if (!*run) return std::nullopt;
  auto snapshots = db::with_error_text(list_speed_snapshots(database, (*run)->id), texts::read_snapshots_failed);
  if (!snapshots) return std::unexpected(snapshots.error());
  auto stores = db::with_error_text(list_wb_stores(database), texts::read_stores_failed);
  if (!stores) return std::unexpected(stores.error());
  auto catalogue = db::with_error_text(list_dest_catalog(database), texts::read_dest_catalog_failed);
  if (!catalogue) return std::unexpected(catalogue.error());
  auto districts = db::with_error_text(list_warehouse_districts(database), texts::read_warehouse_geo_failed);
  if (!districts) return std::unexpected(districts.error());

  WarehouseIndex warehouses;
  // Moves the names out of `stores`, which is not used afterwards. If an id came twice, emplace
  // would keep the first row.
  for (WbStoreRow& store : *stores) warehouses.emplace(store.wh_id, std::move(store));
  // `run` is emptied here, so its id has to be used for the snapshot read before this point.
  // `priority_map` takes the coverage rows and `region_coverage` the priority rows.
  WarehouseSpeedReport report{
      .refresh = std::move(**run),
      .per_warehouse = compute_warehouse_speed_rows(*snapshots, warehouses, *districts),
      .priority_map = compute_region_coverage_rows(*snapshots, *catalogue, warehouses),
      .region_coverage = compute_region_priority(*snapshots, *catalogue, warehouses, *districts),
      .warnings = {},
  };
  // Read from the report's own copy, because the text has already been moved out of `run`.
  report.warnings = parse_refresh_warnings(report.refresh.warnings_json);
  return report;
}

}  // namespace quillon::wb_public
