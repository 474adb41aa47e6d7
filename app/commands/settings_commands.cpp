/*
 * Stands between the settings screen and the stored constants, product attributes and plans.
 * Values to be saved are tested first, and a refused one is answered before the database is
 * touched. Changes to product attributes are then handed as a callback to the cost price step,
 * which has the application handle too; constants and plans are written directly. Storage errors
 * become text at the end of each command, with a separate prefix for the imports.
 */
#include "app/commands/settings_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_recompute.h"
#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::app {
namespace {

// The reasons carry no prefix of their own, since single saves and imports put different ones
// before them.
constexpr std::string_view not_a_number = "значение не является конечным числом";
constexpr std::string_view negative_cost = "себестоимость не может быть отрицательной";

// Why a value must not be stored: not a finite number (a caller other than the page could send
// one), or a cost price below zero (which would raise the profit). None when it may be.
std::optional<std::string_view> refusal(std::string_view attribute_key, double value) {
  // Tested first because NaN compares false with everything: the `value < 0` test below would let
  // it through.
  if (!std::isfinite(value)) return not_a_number;
  // Zero is accepted as a cost price, and a negative value of any other attribute is not refused
  // here: "cost_price" with -1 is refused, with 0 it is stored.
  if (attribute_key == "cost_price" && value < 0) return negative_cost;
  return std::nullopt;
}

// The answer to a value that must not be stored, behind the settings commands' prefix.
std::optional<std::string> refused_value(std::string_view attribute_key, double value) {
  // The view points at one of the constants above, so it stays valid after `refusal` returns.
  const auto why = refusal(attribute_key, value);
  if (!why) return std::nullopt;
  return fmt::format("{}{}", db::sql_error_prefix, *why);
}

// The first row of an import that must not be stored, named by its product; none when every row may
// be. An import with such a row stores nothing.
std::optional<std::string> refused_row(std::span<const db::ProductAttributeRow> rows) {
  for (const db::ProductAttributeRow& row : rows) {
    // The search ends at the first bad row, so an import with several of them reports one at a
    // time.
    if (auto why = refusal(row.attribute_key, row.value)) {
      return fmt::format("{}товар {}: {}", db::import_error_prefix, row.nm_id, *why);
    }
  }
  return std::nullopt;
}

// The same search over plan rows. The message adds the date and the metric, because the product
// alone does not tell which of its plan rows is meant.
std::optional<std::string> refused_row(std::span<const db::PlanValueRow> rows) {
  for (const db::PlanValueRow& row : rows) {
    if (auto why = refusal("", row.value)) {
      return fmt::format("{}товар {}, {}, {}: {}", db::import_error_prefix, row.product_id, row.date, row.plan_metric,
                         *why);
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<db::GlobalConstantRow>, std::string> get_constants(AppState& state) {
  return db::with_error_text(db::list_global_constants(*state.db));
}

std::expected<void, std::string> save_constant(std::string key, double value, std::string unit,
                                               std::string description, AppState& state) {
  // The value must pass before the row is built, as nothing after this point tests it again.
  if (auto refused = refused_value("", value)) return std::unexpected(*refused);
  const db::GlobalConstantRow row{std::nullopt, std::move(key), value, std::move(unit), std::move(description)};
  return db::with_error_text(db::upsert_global_constant(*state.db, row));
}

std::expected<void, std::string> delete_constant(std::string key, AppState& state) {
  return db::with_error_text(db::delete_global_constant(*state.db, key));
}

std::expected<std::vector<db::ProductAttributeRow>, std::string> get_product_attributes(AppState& state) {
  return db::with_error_text(db::list_product_attributes(*state.db));
}

std::expected<void, std::string> save_product_attribute(std::int64_t nm_id, std::string product_name,
                                                        std::string attribute_key, double value, std::string unit,
                                                        std::string description, std::string date,
                                                        std::optional<std::int64_t> wb_supply_id, AppState& state,
                                                        const webview::AppHandle& app) {
  // Has to come before the row is built: `attribute_key` is moved into the row below and could not
  // be read reliably afterwards.
  if (auto refused = refused_value(attribute_key, value)) return std::unexpected(*refused);
  const db::ProductAttributeRow row{std::nullopt,      nm_id,           std::move(product_name),
                                    std::move(attribute_key), value,    std::move(unit),
                                    std::move(description),   std::move(date), wb_supply_id};
  // The callback refers to `row`, a local, so it must have run by the time this command returns.
  // One row is written as a span of length 1, which gives single saves and imports the same
  // upsert.
  return db::with_error_text(analytics::change_cost_prices(state, app, [&](sqlite::Connection& connection) {
    return db::bulk_upsert_product_attributes(connection, std::span(&row, 1));
  }));
}

std::expected<void, std::string> delete_product_attribute(std::int64_t nm_id, std::string attribute_key,
                                                          std::string date, AppState& state,
                                                          const webview::AppHandle& app) {
  // Deleting goes through the cost price step as well, since the removed row may be a cost price;
  // the key is not examined here.
  return db::with_error_text(analytics::change_cost_prices(state, app, [&](sqlite::Connection& connection) {
    return db::delete_product_attribute_row(connection, nm_id, attribute_key, date);
  }));
}

std::expected<std::uint64_t, std::string> bulk_import_product_attributes(std::vector<db::ProductAttributeRow> rows,
                                                                         AppState& state,
                                                                         const webview::AppHandle& app) {
  // All rows are tested before the first write: if the third of five is bad, the first two are not
  // stored either.
  if (auto unstorable = refused_row(rows)) return std::unexpected(*unstorable);
  // The rows are only lent to the write by reference, so their number can still be read at the
  // end.
  const auto write = [&](sqlite::Connection& connection) { return db::bulk_upsert_product_attributes(connection, rows); };
  if (auto written = db::with_error_text(analytics::change_cost_prices(state, app, write), db::import_error_prefix);
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  // Counts the rows as they were handed in, so an empty list answers 0.
  return rows.size();
}

std::expected<std::vector<db::PlanValueRow>, std::string> get_plan_values(AppState& state) {
  return db::with_error_text(db::list_plan_values(*state.db));
}

std::expected<db::PlanValuesPage, std::string> get_plan_values_page(db::PlanValuesQuery query, AppState& state) {
  // Changes this command's own copy of the query: a limit of 0 becomes 1 and 5000 becomes 500. The
  // other fields go on as the caller sent them.
  query.limit = std::clamp<std::int64_t>(query.limit, 1, 500);
  return db::with_error_text(db::read_plan_values_page(*state.db, query));
}

std::expected<void, std::string> save_plan_value(std::string date, std::int64_t product_id, std::string plan_metric,
                                                 double value, AppState& state) {
  // A plan value that is NaN or infinite stops here, before the row is made.
  if (auto refused = refused_value("", value)) return std::unexpected(*refused);
  const db::PlanValueRow row{std::nullopt, std::move(date), product_id, std::move(plan_metric), value};
  return db::with_error_text(db::upsert_plan_value(*state.db, row));
}

std::expected<void, std::string> delete_plan_value(std::string date, std::int64_t product_id,
                                                   std::string plan_metric, AppState& state) {
  // A plan value is addressed by date, product and metric together, the same three that name a
  // refused row of an import.
  return db::with_error_text(db::delete_plan_value_row(*state.db, date, product_id, plan_metric));
}

std::expected<std::uint64_t, std::string> bulk_import_plans(std::vector<db::PlanValueRow> rows, AppState& state) {
  // As with attributes, one bad row stops the whole import before the database is called.
  if (auto unstorable = refused_row(rows)) return std::unexpected(*unstorable);
  // Plans are written straight to the database: they hold no cost prices, so no recomputation is
  // asked for.
  if (auto written = db::with_error_text(db::bulk_upsert_plan_values(*state.db, rows), db::import_error_prefix);
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  return rows.size();
}

}  // namespace quillon::app
