/*
 * Offers the calls through which chart events are listed, added, changed and deleted. Reading
 * gives whole database rows, while writing takes the fields one by one. The id answered by a save
 * is what a later change or delete has to name, and the shared state comes last in each call.
 */
#pragma once
// The chart annotations' commands. Storage errors answer "Ошибка: " and the database error's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/chart_events.h"
#include "app/state/app_state.h"

namespace quillon::app {

std::expected<std::vector<db::ChartEventRow>, std::string> get_chart_events(AppState& state);
// Answers the new event's id.
std::expected<std::int64_t, std::string> save_chart_event(std::string date, std::string event_type,
                                                          std::string description, std::string status,
                                                          std::optional<std::string> planned_date,
                                                          std::optional<std::string> executed_date,
                                                          std::vector<std::int64_t> sku_ids,
                                                          std::vector<std::int64_t> campaign_ids, AppState& state);
// Takes a full set of fields, as the save does; a planned or executed date left out is passed on
// as none.
std::expected<void, std::string> update_chart_event(std::int64_t id, std::string date, std::string event_type,
                                                    std::string description, std::string status,
                                                    std::optional<std::string> planned_date,
                                                    std::optional<std::string> executed_date,
                                                    std::vector<std::int64_t> sku_ids,
                                                    std::vector<std::int64_t> campaign_ids, AppState& state);
// Success carries no value, so it does not tell whether a row was deleted.
std::expected<void, std::string> delete_chart_event(std::int64_t id, AppState& state);

}  // namespace quillon::app
