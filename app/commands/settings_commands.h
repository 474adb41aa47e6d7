#pragma once
// The settings screen's commands over the constants, product attributes and plans. Storage errors
// answer "Ошибка: " (the bulk imports "Ошибка импорта: ") followed by the database error's text.
// A value that is not a finite number, and a negative value of "cost_price", is refused behind the
// same prefix ("Ошибка: значение не является конечным числом", "Ошибка: себестоимость не может быть
// отрицательной"; an import names the first such row's product, and plan date and metric) and
// nothing is stored.
// A change of product attributes that changes cost prices has the profit and loss recomputed in
// the background (app/analytics/pnl/pnl_recompute.h).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/global_constants.h"
#include "app/db/plan_values.h"
#include "app/db/product_attributes.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

std::expected<std::vector<db::GlobalConstantRow>, std::string> get_constants(AppState& state);
std::expected<void, std::string> save_constant(std::string key, double value, std::string unit,
                                               std::string description, AppState& state);
std::expected<void, std::string> delete_constant(std::string key, AppState& state);

std::expected<std::vector<db::ProductAttributeRow>, std::string> get_product_attributes(AppState& state);
std::expected<void, std::string> save_product_attribute(std::int64_t nm_id, std::string product_name,
                                                        std::string attribute_key, double value, std::string unit,
                                                        std::string description, std::string date,
                                                        std::optional<std::int64_t> wb_supply_id, AppState& state,
                                                        const webview::AppHandle& app);
std::expected<void, std::string> delete_product_attribute(std::int64_t nm_id, std::string attribute_key,
                                                          std::string date, AppState& state,
                                                          const webview::AppHandle& app);
// Answers the number of rows handed in, which is the number written (inserted or updated).
std::expected<std::uint64_t, std::string> bulk_import_product_attributes(std::vector<db::ProductAttributeRow> rows,
                                                                         AppState& state,
                                                                         const webview::AppHandle& app);

std::expected<std::vector<db::PlanValueRow>, std::string> get_plan_values(AppState& state);
// A page of the plans table under its filter, with the counts the tab shows; `limit` is bounded to
// 1..500.
std::expected<db::PlanValuesPage, std::string> get_plan_values_page(db::PlanValuesQuery query, AppState& state);
std::expected<void, std::string> save_plan_value(std::string date, std::int64_t product_id, std::string plan_metric,
                                                 double value, AppState& state);
std::expected<void, std::string> delete_plan_value(std::string date, std::int64_t product_id,
                                                   std::string plan_metric, AppState& state);
std::expected<std::uint64_t, std::string> bulk_import_plans(std::vector<db::PlanValueRow> rows, AppState& state);

}  // namespace quillon::app
