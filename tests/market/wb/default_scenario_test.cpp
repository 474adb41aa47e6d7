// Every operation once against the fake's default fixtures: each succeeds and reads its fixture
// into records.

#include <gtest/gtest.h>

#include <chrono>

#include "market/wb/advert/ad_spend_fetch.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/advert/campaigns_period.h"
#include "market/wb/advert/fullstats_fetch.h"
#include "market/wb/compliance_fetch.h"
#include "market/wb/finance/finance_chunked.h"
#include "market/wb/finance/finance_report.h"
#include "market/wb/orders_fetch.h"
#include "market/wb/report_tasks.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"
#include "market/wb/stocks/day_join.h"
#include "market/wb/stocks/stock_products_fetch.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;

// The year comes first as a typed value, so the plain numbers after it read as month and day:
// march(9) is 2025-03-09.
constexpr time::CalendarDay march(unsigned d) { return time::CalendarDay{year{2025} / 3 / d}; }

// The value, or an empty one after a failed check.
template <class T>
T value_of(std::expected<T, MarketplaceError> outcome) {
  // The streamed text is evaluated only when the check fails, so error() is not called on an
  // outcome that holds a value.
  EXPECT_TRUE(outcome.has_value()) << debug_form(outcome.error());
  // The check above does not end the test, and the empty T lets the remaining operations still run
  // and report. T therefore has to be default-constructible.
  return outcome ? std::move(*outcome) : T{};
}

class DefaultScenario : public FetchTest {};

TEST_F(DefaultScenario, FinanceOrdersAndReportTasks) {
  const auto finance = value_of(fetch_finance_report_v1_page(adapter(), "T", march(3), march(9), ReportPeriod::Weekly));
  EXPECT_FALSE(finance.empty());
  // 3 to 9 March 2025 runs from Monday to Sunday, seven days against a chunk limit of 31, so one
  // chunk covers it. Its row count has to equal that of the page fetched directly above.
  const auto chunks = fetch_finance_report_chunked(adapter(), "T", march(3), march(9), 31, nullptr);
  // Fatal, unlike the other checks, because the next line indexes the list.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].rows.size(), finance.size());
  EXPECT_FALSE(value_of(fetch_orders_v1(adapter(), "T", march(1), 1)).empty());
  EXPECT_FALSE(value_of(fetch_paid_storage_report(adapter(), "T", "2025-03-01", "2025-03-07")).empty());
  EXPECT_FALSE(value_of(fetch_acceptance_report(adapter(), "T", "2025-03-01", "2025-03-07")).empty());
}

TEST_F(DefaultScenario, StocksAndSalesFunnel) {
  EXPECT_FALSE(value_of(fetch_stocks_sizes(adapter(), "T", 1, "2025-03-12", "2025-03-12", "wb", true)).data.offices.empty());
  EXPECT_FALSE(value_of(fetch_stock_products_all(adapter(), "T", "2025-03-12", "2025-03-12", "wb")).empty());
  // The day is given as instants and its end is the last whole second: 2025-03-11 00:00:00 to
  // 23:59:59 UTC.
  const AnalyticsParams day{.date_from = time::UtcInstant{sys_days{march(11)}},
                            .date_to = time::UtcInstant{sys_days{march(11)}} + 23h + 59min + 59s};
  EXPECT_EQ(value_of(get_sales_funnel_products(adapter(), "T", day)).data.size(), 42u);
  // The join hands back one outcome for each side, so each is unwrapped and checked on its own.
  // The funnel side must bring the same 42 products as the direct call above.
  auto [funnel, stocks] =
      join_day_analytics_and_stocks(get_sales_funnel_products_entry(adapter(), "T", day),
                                    fetch_stock_products_all_entry(adapter(), "T", "2025-03-11", "2025-03-11", "wb"));
  EXPECT_EQ(value_of(funnel).data.size(), 42u);
  EXPECT_FALSE(value_of(stocks).empty());
}

TEST_F(DefaultScenario, AdvertisingAndCompliance) {
  const auto counts = value_of(fetch_advert_counts(adapter(), "T"));
  EXPECT_FALSE(counts.adverts.empty());
  EXPECT_FALSE(value_of(fetch_campaign_fullstats(adapter(), "T", {1, 2}, "2025-03-01", "2025-03-07")).empty());
  EXPECT_FALSE(value_of(fetch_ad_spend(adapter(), "T", "2025-03-01", "2025-03-07")).empty());
  // The result is a plain list with no error to unwrap, so the checks are that the seven days make
  // one chunk and that it carries statistics.
  const auto chunks = fetch_campaigns_period(adapter(), "T", nullptr, march(1), march(7));
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_FALSE(chunks[0].stats.empty());
  EXPECT_FALSE(value_of(fetch_goods_labeling(adapter(), "T", "2025-03-01", "2025-03-07")).report.empty());
  EXPECT_FALSE(value_of(fetch_antifraud_details(adapter(), "T", std::nullopt)).details.empty());
  // Comes last so that it covers all the operations of this test.
  EXPECT_TRUE(err_lines().empty());
}

}  // namespace
}  // namespace quillon::market::testing
