/*
 * Runs two fetches side by side, one on a helper thread and one on the caller's, and pairs their
 * outcomes.
 */
#include "market/wb/stocks/day_join.h"

#include <optional>
#include <thread>

namespace quillon::market {

DayAnalyticsAndStocks join_day_analytics_and_stocks(MarketplaceOperation<AnalyticsResult> sales_funnel,
                                                    MarketplaceOperation<json::RecordList<StockProductData>> stocks) {
  // Each thread fills its own slot, so no lock is needed; the slots may be read only after the
  // join.
  std::optional<std::expected<AnalyticsResult, MarketplaceError>> funnel_outcome;
  std::optional<std::expected<json::RecordList<StockProductData>, MarketplaceError>> stocks_outcome;
  {
    const std::jthread funnel_thread{[&] { funnel_outcome.emplace(sales_funnel()); }};
    stocks_outcome.emplace(stocks());
  }  // joins the funnel's thread
  return {std::move(*funnel_outcome), std::move(*stocks_outcome)};
}

}  // namespace quillon::market
