/*
 * Renders table records as spreadsheet cells. Each exported table has a constant list pairing a
 * header text with a field key, and both the header row and the data rows walk that list, so
 * titles and values stay aligned. For a data row the key is looked up in the record's field table,
 * the field is read in the form it would be bound to a SQL statement, and that value becomes a
 * JSON cell.
 */
#include "app/analytics/rows/sheet_rows.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <variant>

#include "core/sqlite/record_params.h"
#include "core/json/record_table.h"

namespace quillon::analytics {
namespace {

// The order of entries is the order of columns in the sheet; moving one moves its title and its
// values together.
constexpr SheetColumn normalized_metric_columns[] = {
    {"Дата", "date"},     {"Товар ID", "product_id"}, {"Товар Название", "product_name"}, {"Метрика", "metric"},
    {"Значение", "value"}, {"Единица", "unit"},        {"Источник", "source"},
};

// `subject_id` is not exported.
constexpr SheetColumn analytics_columns[] = {
    {"Дата", "date"},           {"Бизнес-дата", "business_date"}, {"NM ID", "nm_id"},
    {"Бренд", "brand"},         {"Артикул", "vendor_code"},       {"Категория", "subject_name"},
    {"Период", "period"},       {"Метрика", "metric"},            {"Значение", "value"},
};

// The planning fields of the row are left out; only the figures of the day's snapshot are
// exported.
constexpr SheetColumn stock_product_columns[] = {
    {"Дата", "date"},               {"NM ID", "nm_id"},               {"Название", "product_name"},
    {"Категория", "subject_name"},  {"Бренд", "brand_name"},          {"Артикул", "vendor_code"},
    {"Остаток шт", "stock_count"},  {"Остаток ₽", "stock_sum"},       {"Заказы шт", "orders_count"},
    {"Заказы ₽", "orders_sum"},     {"Выкупы шт", "buyout_count"},    {"Выкупы ₽", "buyout_sum"},
    {"Выкуп %", "buyout_percent"},
};

constexpr SheetColumn campaign_columns[] = {
    {"Дата", "date"},      {"ID Кампании", "advert_id"}, {"NM ID", "nm_id"},     {"Название", "nm_name"},
    {"Показы", "views"},   {"Клики", "clicks"},          {"CTR %", "ctr"},       {"CPC ₽", "cpc"},
    {"В корзину", "atbs"}, {"Заказы", "orders"},         {"CR %", "cr"},         {"Шт.", "shks"},
    {"Расходы ₽", "sum"},  {"Выручка ₽", "sum_price"},
};

// The three figures are those of the size, not their warehouse counterparts, so they repeat on
// each warehouse row of one size and must not be added up across them.
constexpr SheetColumn size_office_columns[] = {
    {"Дата", "date"},          {"NM ID", "nm_id"},           {"Название", "product_name"},
    {"Бренд", "brand_name"},   {"Размер", "size_name"},      {"Chrt ID", "chrt_id"},
    {"Регион", "region_name"}, {"Офис ID", "office_id"},     {"Склад", "office_name"},
    {"Остаток шт", "stock_count"}, {"Заказы шт", "orders_count"}, {"Выкуп %", "buyout_percent"},
};

SheetCell cell_of(const sqlite::Param& value) {
  return std::visit(
      [](const auto& held) -> SheetCell {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no notation for NaN or infinity, so such a value becomes an empty cell.
          return std::isfinite(held) ? SheetCell(held) : SheetCell(nullptr);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return SheetCell(held);
        } else if constexpr (std::is_same_v<T, std::string_view>) {
          // The parameter only views its text; the copy lets the cell outlive the row it was read
          // from.
          return SheetCell(std::string(held));
        } else {
          // A record's field never binds bytes.
          return nullptr;
        }
      },
      value.value());
}

template <class Row>
SheetRow cells_of(const Row& row) {
  const json::RecordTable& table = Row::json_table();
  SheetRow cells;
  for (const SheetColumn& column : sheet_columns<Row>()) {
    // The layouts name fields of their own record only, so the lookup always finds one.
    const json::Field& field = table.fields()[*table.index_of(column.field)];
    cells.push_back(cell_of(sqlite::field_param(field, &row)));
  }
  return cells;
}

}  // namespace

// The specializations have to stand before the sheet_row overloads, which instantiate cells_of and
// through it sheet_columns. The general template has no definition, so a row type without a layout
// fails at link time.
template <>
std::span<const SheetColumn> sheet_columns<market::NormalizedMetricRow>() { return normalized_metric_columns; }
template <>
std::span<const SheetColumn> sheet_columns<AnalyticsRow>() { return analytics_columns; }
template <>
std::span<const SheetColumn> sheet_columns<StockPlanRow>() { return stock_product_columns; }
template <>
std::span<const SheetColumn> sheet_columns<CampaignStatRow>() { return campaign_columns; }
template <>
std::span<const SheetColumn> sheet_columns<StockSizeOfficeRow>() { return size_office_columns; }

SheetRow sheet_row(const market::NormalizedMetricRow& row) { return cells_of(row); }
SheetRow sheet_row(const AnalyticsRow& row) { return cells_of(row); }
SheetRow sheet_row(const StockPlanRow& row) { return cells_of(row); }
SheetRow sheet_row(const CampaignStatRow& row) { return cells_of(row); }
SheetRow sheet_row(const StockSizeOfficeRow& row) { return cells_of(row); }

}  // namespace quillon::analytics
