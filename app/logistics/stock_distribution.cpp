

/*
 * Turns stock totals per office into warehouse rows with a district and a share, from either the
 * stored snapshot or the marketplace's live report. Both paths reduce their source to
 * `OfficeStockTotal` entries and end in `build_stock_distribution`, which reads nothing itself;
 * the live one gets there through `distribution_of`. A failure at any step returns at once as a
 * text, so a partly filled distribution is never answered. The live path needs a token, an adapter
 * and a period before it can send its request, and it reads the cells and the district map only
 * once the answer has been parsed.
 */
#include "app/analytics/reads/geo_stock_aggregates.h"
#include "app/db/storage_errors.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/rounding.h"
#include "app/logistics/stock_distribution.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/json/record.h"
#include "core/json/writer.h"
#include "market/wb/bearer_headers.h"
#include "market/wb/hosts.h"
#include <algorithm>
#include <utility>

namespace quillon::logistics {

// The table is a function-local static: it is built on the first call, concurrent first callers
// wait for it, and the reference stays valid until the program ends. The quoted names are given
// apart from the members, so renaming a member does not change them. The two tables below work the
// same way.
const json::RecordTable& WarehouseStockRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WarehouseStockRow", {
      field<&WarehouseStockRow::office_name>("office_name"),
      field<&WarehouseStockRow::federal_district>("federal_district"),
      field<&WarehouseStockRow::stock_units>("stock_units"),
      field<&WarehouseStockRow::share_of_total_pct>("share_of_total_pct"),
  }};
  return table;
}

const json::RecordTable& StockCellRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"StockCellRow", {
      field<&StockCellRow::nm_id>("nm_id"),
      field<&StockCellRow::product_name>("product_name"),
      field<&StockCellRow::size_name>("size_name"),
      field<&StockCellRow::office_name>("office_name"),
      field<&StockCellRow::stock_units>("stock_units"),
  }};
  return table;
}

const json::RecordTable& WarehouseStockDistribution::json_table() {
  using namespace json::fields;
  // `as_of_date` is the one field marked `optional`, in step with its `std::optional` type; the
  // others hold a value in every distribution, if only zero or an empty list.
  static const json::RecordTable table{"WarehouseStockDistribution", {
      field<&WarehouseStockDistribution::as_of_date>("as_of_date", optional),
      field<&WarehouseStockDistribution::total_stock>("total_stock"),
      field<&WarehouseStockDistribution::warehouses_with_stock>("warehouses_with_stock"),
      field<&WarehouseStockDistribution::warehouses_total>("warehouses_total"),
      field<&WarehouseStockDistribution::per_warehouse>("per_warehouse"),
      field<&WarehouseStockDistribution::cells>("cells"),
  }};
  return table;
}

namespace {

constexpr std::uint32_t live_report_days = 14;
constexpr std::string_view no_district = "—";
constexpr std::string_view live_error_prefix = "Ошибка WB /stocks-report/offices: ";

// The cells of the snapshot, of one product or one warehouse when given.
std::expected<std::vector<StockCellRow>, std::string> read_cells(db::Database& database,
                                                                 std::optional<std::int64_t> nm_id = std::nullopt,
                                                                 std::optional<std::string_view> office_name = std::nullopt) {
  // With both filters empty the whole snapshot is asked for, as `cells_unless_left_out` does;
  // `get_stock_cells` passes exactly one of them.
  auto read = db::with_error_text(analytics::list_latest_stock_cells(database, nm_id, office_name),
                                  "Ошибка чтения ячеек стока: ");
  if (!read) return std::unexpected(std::move(read.error()));
  std::vector<StockCellRow> cells;
  cells.reserve(read->size());
  // The loop takes the rows by non-const reference so that their strings can be moved out; `read`
  // is local and its rows are not used again.
  for (analytics::SizeOfficeStockRow& row : *read) {
    cells.push_back({row.nm_id, std::move(row.product_name), std::move(row.size_name), std::move(row.office_name),
                     row.stock});
  }
  return cells;
}

// The cells unless `with_cells` says not; none without.
std::expected<std::vector<StockCellRow>, std::string> cells_unless_left_out(db::Database& database,
                                                                            std::optional<bool> with_cells) {
  // An absent flag counts as true, so only an explicit false skips the read. The empty list
  // answered then looks the same as that of a snapshot without cells.
  if (!with_cells.value_or(true)) return std::vector<StockCellRow>{};
  return read_cells(database);
}

// The cells and the district map, then the distribution of `offices`.
std::expected<WarehouseStockDistribution, std::string> distribution_of(std::span<const OfficeStockTotal> offices,
                                                                       db::Database& database,
                                                                       std::optional<std::string> as_of_date,
                                                                       std::optional<bool> with_cells) {
  // The cells are read before the district map, so when both reads would fail the caller gets the
  // error of the cells.
  auto cells = cells_unless_left_out(database, with_cells);
  if (!cells) return std::unexpected(std::move(cells.error()));
  auto warehouses = read_warehouse_district_map(database);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));
  return build_stock_distribution(offices, std::move(*cells), *warehouses, std::move(as_of_date));
}

// The calls must follow the order of the document, each key before its value. The first
// `end_object` closes `currentPeriod`, the second the whole body, which puts `stockType` and
// `skipDeletedNm` beside the period and not inside it.
std::string offices_report_body(const LogisticsPeriod& period) {
  json::Writer writer;
  writer.begin_object();
  writer.key("currentPeriod");
  writer.begin_object();
  writer.key("start");
  writer.string(period.from);
  writer.key("end");
  writer.string(period.to);
  writer.end_object();
  writer.key("stockType");
  writer.string("wb");
  writer.key("skipDeletedNm");
  writer.boolean(true);
  writer.end_object();
  return std::move(writer).finish().value();
}

std::expected<market::OfficesReportResponse, market::MarketplaceError> fetch_offices_report(
    const market::WildberriesAdapter& adapter, std::string_view token, const LogisticsPeriod& period) {
  const std::string url = market::host_address(market::HostRole::analytics) + "/api/v2/stocks-report/offices";
  auto response = adapter.client(market::HostRole::analytics)
                      .send_with_retry(market::HttpMethod::post, url, market::bearer_json_headers(token),
                                       offices_report_body(period));
  if (!response) return std::unexpected(std::move(response.error()));
  auto body = response->text();
  if (!body) return std::unexpected(std::move(body.error()));
  auto answer = market::read_offices_report_response(*body);
  // A body that does not parse is turned into a `MarketplaceError` too, so that the caller can
  // show a failed request, an unreadable body and a bad answer through the same `display_text`.
  if (!answer) return std::unexpected(market::parse_failure(answer.error()));
  return std::move(*answer);
}

}  // namespace

WarehouseStockDistribution build_stock_distribution(std::span<const OfficeStockTotal> offices,
                                                    std::vector<StockCellRow> cells,
                                                    const WarehouseDistrictMap& warehouses,
                                                    std::optional<std::string> as_of_date) {
  WarehouseStockDistribution distribution;
  // The total needs a pass of its own, since the share of the first row already depends on the
  // stock of the last office.
  for (const OfficeStockTotal& office : offices) distribution.total_stock += office.stock_units;
  // A total below 1 is replaced by 1, which keeps the division below defined when there are no
  // offices or no stock.
  const double denominator = distribution.total_stock >= 1 ? static_cast<double>(distribution.total_stock) : 1.0;
  for (const OfficeStockTotal& office : offices) {
    // Offices without positive stock get no row and are not counted in `warehouses_with_stock`.
    // Stocks of 30, 10 and 0 give a total of 40 and two rows, with shares of 75 and 25 percent.
    if (office.stock_units <= 0) continue;
    const auto district = resolve_warehouse_district(warehouses, office.office_name);
    // Each share is rounded on its own, so the column need not add up to exactly 100: three
    // offices with one unit each show 33.33 and sum to 99.99.
    distribution.per_warehouse.push_back({office.office_name, std::string(district.value_or(no_district)),
                                          office.stock_units,
                                          round_to(static_cast<double>(office.stock_units) / denominator * 100.0, 2)});
  }
  // The sort has to be stable to keep offices of equal stock in input order.
  std::ranges::stable_sort(distribution.per_warehouse, std::ranges::greater{}, &WarehouseStockRow::stock_units);
  distribution.as_of_date = std::move(as_of_date);
  distribution.warehouses_with_stock = distribution.per_warehouse.size();
  // This counts the entries of the district map, not the offices passed in, so it does not depend
  // on where stock lies.
  distribution.warehouses_total = warehouses.size();
  distribution.cells = std::move(cells);
  return distribution;
}

// An office name that occurs in two regions gives two entries here, and then two rows in the
// distribution, each with its own share.
std::vector<OfficeStockTotal> flatten_live_offices(const market::OfficesReportResponse& answer) {
  std::vector<OfficeStockTotal> offices;
  for (const market::OfficesReportRegion& region : answer.data.regions) {
    for (const market::OfficesReportOffice& office : region.offices) {
      offices.push_back({office.officeName, office.metrics.stockCount});
    }
  }
  return offices;
}

std::expected<WarehouseStockDistribution, std::string> get_warehouse_stock_distribution(std::optional<bool> with_cells,
                                                                                       app::AppState& state) {
  db::Database& database = *state.db;
  auto totals =
      db::with_error_text(analytics::sum_latest_stock_by_office(database), "Ошибка чтения остатков по складам: ");
  if (!totals) return std::unexpected(std::move(totals.error()));
  auto cells = cells_unless_left_out(database, with_cells);
  if (!cells) return std::unexpected(std::move(cells.error()));
  auto as_of_date =
      db::with_error_text(analytics::latest_stock_snapshot_date(database), "Ошибка чтения даты снапшота остатков: ");
  if (!as_of_date) return std::unexpected(std::move(as_of_date.error()));
  auto warehouses = read_warehouse_district_map(database);
  if (!warehouses) return std::unexpected(std::move(warehouses.error()));

  std::vector<OfficeStockTotal> offices;
  // The names are moved out of `totals`, which must not be read after this loop.
  for (analytics::OfficeStockRow& row : *totals) offices.push_back({std::move(row.office_name), row.stock});
  return build_stock_distribution(offices, std::move(*cells), *warehouses, std::move(*as_of_date));
}

std::expected<WarehouseStockDistribution, std::string> get_warehouse_distribution_live(std::optional<bool> with_cells,
                                                                                      app::AppState& state) {
  // The token comes first, so that without one the call ends before an adapter is made or a
  // request is sent.
  auto token = app::require_wb_token();
  if (!token) return std::unexpected(std::move(token.error()));
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected("Ошибка создания WB adapter: " + adapter.error());
  auto period = logistics_period(live_report_days, "period");
  if (!period) return std::unexpected(std::move(period.error()));
  auto answer = fetch_offices_report(*adapter, *token, *period);
  if (!answer) return std::unexpected(std::string(live_error_prefix) + market::display_text(answer.error()));
  // The date shown is the end of the requested period, while the cells still come from the stored
  // snapshot and may be of another day. `period->to` can be moved because the request that used it
  // is finished. The flattened list is a temporary that lives until this statement ends, long
  // enough for the span `distribution_of` takes of it.
  return distribution_of(flatten_live_offices(*answer), *state.db, std::move(period->to), with_cells);
}

std::expected<std::vector<StockCellRow>, std::string> get_stock_cells(std::optional<std::int64_t> nm_id,
                                                                      std::optional<std::string> office_name,
                                                                      app::AppState& state) {
  // The two flags are equal when both arguments are given and when neither is, so one comparison
  // refuses both cases; without it, a call with neither would read every cell of the snapshot.
  if (nm_id.has_value() == office_name.has_value()) {
    return std::unexpected("Ячейки стока читаются для одного товара или одного склада");
  }
  return read_cells(*state.db, nm_id, office_name);
}

}  // namespace quillon::logistics
