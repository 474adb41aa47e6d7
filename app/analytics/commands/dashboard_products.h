#pragma once
// The dashboard's per-product figures of its chosen period: the leak detector's baselines and the
// products at risk (of every product, or of the chosen one) with whether the ABC/XYZ analysis has
// a product, and what that analysis classes every product by. They only read, each under one hold of the database lock; storage failures
// are "Ошибка: " and the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/dashboard/abc_products.h"
#include "app/analytics/reads/dashboard/leak_baselines.h"
#include "app/analytics/reads/dashboard/risk_products.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::analytics {

struct DashboardProducts {
  LeakBaselines leak_baselines;
  std::vector<RiskProduct> risk;
  // Whether a product other than the account has a row in the period, whichever is chosen.
  bool period_has_products = false;

  static const json::RecordTable& json_table();
};

std::expected<DashboardProducts, std::string> get_dashboard_products(std::string date_from, std::string date_to,
                                                                     std::optional<std::int64_t> sku_id,
                                                                     app::AppState& state);

std::expected<AbcProducts, std::string> get_dashboard_abc(std::string date_from, std::string date_to,
                                                          app::AppState& state);

}  // namespace quillon::analytics
