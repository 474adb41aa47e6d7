#pragma once
// The dashboard's figures of its chosen period, answered whole so that the page draws them without
// holding rows: the data's first and last day with the product picker's list, the period's totals
// with its sales funnel, and the totals and funnel of the period as long that ends the day before.
// They only read, each under one hold of the database lock. Storage failures are "Ошибка: " and
// the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/dashboard/funnel_sums.h"
#include "app/analytics/reads/dashboard/period_totals.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::analytics {

struct DashboardFrame {
  DashboardDateRange date_range;
  std::vector<DashboardSku> unique_skus;

  static const json::RecordTable& json_table();
};

std::expected<DashboardFrame, std::string> get_dashboard_frame(app::AppState& state);

struct DashboardTotals {
  PeriodTotals figures;
  // The "selected" funnel rows of the period; its buyouts are the period's "выкупы_шт".
  FunnelTotals funnel;

  static const json::RecordTable& json_table();
};

// Of every product and the account, or of product `sku_id` (0: the account alone).
std::expected<DashboardTotals, std::string> get_dashboard_totals(std::string date_from, std::string date_to,
                                                                 std::optional<std::int64_t> sku_id,
                                                                 app::AppState& state);

struct DashboardPrevious {
  std::string data_min_date;  // the metric table's first day, "" when it is empty
  // The preceding period starts before the table's first day, or the table is empty: nothing else.
  bool insufficient_data = false;
  std::optional<PeriodTotals> figures;
  // The "past" funnel rows of the preceding period; its buyouts are that period's "выкупы_шт". None
  // when no day of it has such a row (a funnel stored without its preceding period): nothing to
  // compare with, which the page says («нет данных для сравнения»).
  std::optional<FunnelTotals> funnel;

  static const json::RecordTable& json_table();
};

// `date_from` and `date_to` must be "%Y-%m-%d" days ("Invalid date_from: …", "Invalid date_to: …").
std::expected<DashboardPrevious, std::string> get_dashboard_comparison(std::string date_from, std::string date_to,
                                                                       std::optional<std::int64_t> sku_id,
                                                                       app::AppState& state);

}  // namespace quillon::analytics
