#include "app/cash_bridge/commands.h"

#include <fmt/format.h>

#include "app/cash_bridge/forecast.h"
#include "app/commands/storage_errors.h"
#include "app/db/cash_bridge_recurring.h"
#include "app/db/cash_bridge_scenarios.h"

namespace quillon::cash_bridge {
namespace {

constexpr std::int64_t application_seller = 1;

// The stamps and seller every save sets before it writes.
template <class Row>
void prepare_for_save(Row& row, const std::string& stamp) {
  if (row.created_at.empty()) row.created_at = stamp;
  if (row.seller_id == 0) row.seller_id = application_seller;
}

}  // namespace

using app::with_error_text;

std::expected<std::vector<db::CashBridgeScenarioRow>, std::string> cash_bridge_list_scenarios(app::AppState& state) {
  return with_error_text(db::list_cash_bridge_scenarios(*state.db, application_seller), "");
}

std::expected<std::int64_t, std::string> cash_bridge_save_scenario(db::CashBridgeScenarioRow scenario,
                                                                  app::AppState& state) {
  const std::string stamp = local_time_stamp();
  prepare_for_save(scenario, stamp);
  scenario.updated_at = stamp;
  return with_error_text(db::upsert_cash_bridge_scenario(*state.db, scenario), "");
}

std::expected<void, std::string> cash_bridge_delete_scenario(std::int64_t id, app::AppState& state) {
  return with_error_text(db::delete_cash_bridge_scenario(*state.db, id), "");
}

std::expected<db::CashBridgeScenarioRow, std::string> cash_bridge_roll_forward(std::int64_t scenario_id,
                                                                              app::AppState& state) {
  auto stored = with_error_text(db::get_cash_bridge_scenario(*state.db, scenario_id), "Ошибка чтения сценария: ");
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return std::unexpected(fmt::format("Сценарий {} не найден", scenario_id));
  db::CashBridgeScenarioRow scenario = std::move(**stored);
  const std::string stamp = local_time_stamp();
  scenario.anchor_date = time::format_day(current_week_monday());
  scenario.last_rolled_at = stamp;
  scenario.updated_at = stamp;
  auto written = with_error_text(db::upsert_cash_bridge_scenario(*state.db, scenario), "Ошибка сохранения: ");
  if (!written) return std::unexpected(written.error());
  return scenario;
}

std::expected<std::vector<db::CashBridgeRecurringRow>, std::string> cash_bridge_list_recurring(app::AppState& state) {
  return with_error_text(db::list_cash_bridge_recurring(*state.db, application_seller), "");
}

std::expected<std::int64_t, std::string> cash_bridge_save_recurring(db::CashBridgeRecurringRow recurring,
                                                                   app::AppState& state) {
  prepare_for_save(recurring, local_time_stamp());
  return with_error_text(db::save_cash_bridge_recurring(*state.db, recurring), "");
}

std::expected<void, std::string> cash_bridge_delete_recurring(std::int64_t id, app::AppState& state) {
  return with_error_text(db::delete_cash_bridge_recurring(*state.db, id), "");
}

}  // namespace quillon::cash_bridge
