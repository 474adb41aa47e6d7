#pragma once
// The dashboard's reads of the advertising statistics, of the daily stock and of the plans, summed
// on the native side for what its cards, funnels, tables and charts draw
// (reads/dashboard/campaign_sums.h, reads/dashboard/stock_days.h, reads/dashboard/plan_days.h). They only read, each under one hold of the database lock; storage
// failures are "Ошибка: " and the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/dashboard/campaign_sums.h"
#include "app/analytics/reads/dashboard/plan_days.h"
#include "app/analytics/reads/dashboard/stock_days.h"
#include "app/state/app_state.h"

namespace quillon::analytics {

std::expected<std::vector<CampaignGroup>, std::string> get_dashboard_campaigns(std::string date_from,
                                                                               std::string date_to,
                                                                               app::AppState& state);

std::expected<CampaignDays, std::string> get_dashboard_campaign_days(std::string date_from, std::string date_to,
                                                                     std::optional<std::int64_t> sku_id,
                                                                     std::optional<std::int64_t> advert_id,
                                                                     app::AppState& state);

std::expected<StockDays, std::string> get_dashboard_stock_days(std::string date_from, std::string date_to,
                                                               std::optional<std::int64_t> sku_id,
                                                               app::AppState& state);

std::expected<std::vector<PlanDaySum>, std::string> get_dashboard_plan_days(std::string date_from, std::string date_to,
                                                                           std::optional<std::int64_t> sku_id,
                                                                           app::AppState& state);

}  // namespace quillon::analytics
