#pragma once
// How the stock lies over the marketplace's warehouses: each warehouse with stock, its catalog
// district and its share, and the positive stock cells per SKU, size and office. The office totals
// come from the stored snapshot (the latest date of `stocks_sizes_offices`) or from the
// marketplace's live offices report of the last 14 days; the cells always come from the snapshot,
// with the report unless it is asked without them (the dashboard's stock tab, which reads the
// cells of one product or one warehouse as it shows them: every cell of a thousand products is
// megabytes).
// Nothing is written. The district map is read under one hold of the lock, every other read takes
// its own; the live command holds no lock while it waits for the marketplace.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logistics/districts.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "market/records/stocks/offices_report.h"

namespace quillon::logistics {

struct OfficeStockTotal {
  std::string office_name;
  std::int64_t stock_units = 0;
};

struct WarehouseStockRow {
  std::string office_name;
  std::string federal_district;  // the catalog's district text, "—" without a match
  std::int64_t stock_units = 0;
  double share_of_total_pct = 0;

  static const json::RecordTable& json_table();
};

struct StockCellRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string size_name;
  std::string office_name;
  std::int64_t stock_units = 0;

  static const json::RecordTable& json_table();
};

struct WarehouseStockDistribution {
  std::optional<std::string> as_of_date;
  std::int64_t total_stock = 0;
  std::uint64_t warehouses_with_stock = 0;
  std::uint64_t warehouses_total = 0;
  std::vector<WarehouseStockRow> per_warehouse;  // most stock first, ties in input order
  std::vector<StockCellRow> cells;

  static const json::RecordTable& json_table();
};

WarehouseStockDistribution build_stock_distribution(std::span<const OfficeStockTotal> offices,
                                                    std::vector<StockCellRow> cells,
                                                    const WarehouseDistrictMap& warehouses,
                                                    std::optional<std::string> as_of_date);

// One total per office of each region, in order; nothing merged.
std::vector<OfficeStockTotal> flatten_live_offices(const market::OfficesReportResponse& answer);

// Errors: "Ошибка чтения остатков по складам: {}", "Ошибка чтения ячеек стока: {}",
// "Ошибка чтения даты снапшота остатков: {}", "Ошибка загрузки справочника складов: {}".
std::expected<WarehouseStockDistribution, std::string> get_warehouse_stock_distribution(std::optional<bool> with_cells,
                                                                                       app::AppState& state);

// Asks POST <analytics host>/api/v2/stocks-report/offices for today and the 14 days before it with
// the first seller's token. Errors: "Ошибка загрузки профиля: {}", "Токен Wildberries не найден.
// Подключите кабинет на странице «Синхронизация».", "Ошибка создания WB adapter: {}",
// "Ошибка WB /stocks-report/offices: {}", then those of the cells and the district map.
std::expected<WarehouseStockDistribution, std::string> get_warehouse_distribution_live(std::optional<bool> with_cells,
                                                                                      app::AppState& state);

// The snapshot's cells of product `nm_id` or of warehouse `office_name` (one of the two). Errors:
// "Ошибка чтения ячеек стока: {}", and the text of a call that names neither or both.
std::expected<std::vector<StockCellRow>, std::string> get_stock_cells(std::optional<std::int64_t> nm_id,
                                                                      std::optional<std::string> office_name,
                                                                      app::AppState& state);

}  // namespace quillon::logistics
