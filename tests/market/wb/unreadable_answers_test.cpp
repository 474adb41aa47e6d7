// Every endpoint the synchronisations read, against an answer that breaks off or is cut short: the
// operation asks for it again with the client's tries, succeeds on the next good answer, and fails
// only after its last try.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "market/wb/advert/ad_spend_fetch.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/advert/fullstats_fetch.h"
#include "market/wb/compliance_fetch.h"
#include "market/wb/feedbacks/feedbacks_requests.h"
#include "market/wb/finance/finance_report.h"
#include "market/wb/orders_fetch.h"
#include "market/wb/promotions_fetch.h"
#include "market/wb/report_tasks.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"
#include "market/wb/seller_info_fetch.h"
#include "market/wb/stocks/stock_products_fetch.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;

// The failure's text, or none for a success.
template <class T, class E>
std::optional<std::string> failure_of(const std::expected<T, E>& outcome) {
  if (outcome) return std::nullopt;
  // The branch is chosen at compile time: an error that is already a string is returned as it is,
  // and only other error types go through debug_form.
  if constexpr (std::is_same_v<E, std::string>) {
    return outcome.error();
  } else {
    return debug_form(outcome.error());
  }
}

// One row of the table: the three values a script matches a request on, and a call of the
// operation that sends such a request. run gives the error text, or nothing on success, so
// operations with different result and error types fit into one list.
struct Endpoint {
  const char* method;
  const char* role;
  const char* path;  // as scripts match it
  std::function<std::optional<std::string>(const WildberriesAdapter&)> run;
};

// The list is built on the first call and shared by reference afterwards. Lambdas that need day or
// march_3 capture them by value, because those locals are gone when that first call returns. The
// paid storage report has two rows with the same call: it sends both requests, and each row spoils
// and counts a different one.
const std::vector<Endpoint>& endpoints() {
  // One whole UTC day with both ends given: 2025-03-11 00:00:00 to 23:59:59.
  const AnalyticsParams day{.date_from = time::UtcInstant{sys_days{year{2025} / 3 / 11}},
                            .date_to = time::UtcInstant{sys_days{year{2025} / 3 / 11}} + 23h + 59min + 59s};
  const time::CalendarDay march_3{year{2025} / 3 / 3};
  static const std::vector<Endpoint> all{
      {"GET", "common", "/api/v1/seller-info", [](const auto& a) { return failure_of(fetch_seller_info(a, "T")); }},
      {"POST", "finance", "/api/finance/v1/sales-reports/detailed",
       [=](const auto& a) {
         // The same day as start and end asks for a report of that single day, in line with
         // ReportPeriod::Daily.
         return failure_of(fetch_finance_report_v1_page(a, "T", march_3, march_3, ReportPeriod::Daily));
       }},
      {"GET", "statistics", "/api/v1/supplier/orders",
       [](const auto& a) { return failure_of(fetch_orders_v1(a, "T", "2025-03-01", 1)); }},
      {"POST", "analytics", "/api/analytics/v3/sales-funnel/products",
       [=](const auto& a) { return failure_of(get_sales_funnel_products(a, "T", day)); }},
      {"POST", "analytics", "/api/v2/stocks-report/products/products",
       [](const auto& a) { return failure_of(fetch_stock_products_all(a, "T", "2025-03-12", "2025-03-12", "wb")); }},
      {"POST", "analytics", "/api/v2/stocks-report/products/sizes",
       [](const auto& a) { return failure_of(fetch_stocks_sizes(a, "T", 1, "2025-03-12", "2025-03-12", "wb", true)); }},
      {"GET", "advert", "/adv/v1/promotion/count", [](const auto& a) { return failure_of(fetch_advert_counts(a, "T")); }},
      {"GET", "advert", "/adv/v3/fullstats",
       [](const auto& a) { return failure_of(fetch_campaign_fullstats(a, "T", {1, 2}, "2025-03-01", "2025-03-07")); }},
      {"GET", "advert", "/adv/v1/upd",
       [](const auto& a) { return failure_of(fetch_ad_spend(a, "T", "2025-03-01", "2025-03-07")); }},
      {"GET", "analytics", "/api/v1/paid_storage",
       [](const auto& a) { return failure_of(fetch_paid_storage_report(a, "T", "2025-03-01", "2025-03-07")); }},
      {"GET", "analytics", "/api/v1/paid_storage/tasks/{task_id}/download",
       [](const auto& a) { return failure_of(fetch_paid_storage_report(a, "T", "2025-03-01", "2025-03-07")); }},
      {"GET", "analytics", "/api/v1/acceptance_report/tasks/{task_id}/download",
       [](const auto& a) { return failure_of(fetch_acceptance_report(a, "T", "2025-03-01", "2025-03-07")); }},
      {"GET", "analytics", "/api/v1/analytics/goods-labeling",
       [](const auto& a) { return failure_of(fetch_goods_labeling(a, "T", "2025-03-01", "2025-03-07")); }},
      {"GET", "analytics", "/api/v1/analytics/antifraud-details",
       [](const auto& a) { return failure_of(fetch_antifraud_details(a, "T", std::nullopt)); }},
      {"GET", "analytics", "/api/v1/analytics/warehouse-measurements",
       [](const auto& a) {
         return failure_of(fetch_measurement_penalties(a, "T", "2024-05-01T00:00:00Z", "2024-05-31T00:00:00Z", 0));
       }},
      {"GET", "analytics", "/api/analytics/v1/deductions",
       [](const auto& a) {
         return failure_of(fetch_deductions(a, "T", "2024-05-01T00:00:00Z", "2024-05-31T00:00:00Z", 0));
       }},
      {"GET", "calendar", "/api/v1/calendar/promotions",
       [](const auto& a) { return failure_of(get_calendar_promotions(a, "T", "a", "b")); }},
      {"GET", "calendar", "/api/v1/calendar/promotions/nomenclatures",
       [](const auto& a) { return failure_of(get_promotion_nomenclatures(a, "T", 123, true)); }},
      {"GET", "feedbacks", "/api/v1/feedbacks",
       [](const auto& a) { return failure_of(fetch_feedbacks_page(a, "T", {.is_answered = false})); }},
      {"GET", "feedbacks", "/api/common/v1/rating", [](const auto& a) { return failure_of(fetch_seller_rating(a, "T")); }},
  };
  return all;
}

// Joins the three steps both tests share: put a fault on one endpoint, run its operation, count
// the requests that reached it.
class UnreadableAnswers : public FetchTest {
 protected:
  // Spoils the endpoint's answers with the fault's way, `times` of them (none: every one).
  void spoil(const Endpoint& endpoint, const char* way, std::optional<int> times) {
    // The count brings its own trailing comma, so the member can be left out whole when there is
    // no limit. With times = 1 and the first way the fault for the seller information ends in
    // "path":"/api/v1/seller-info","times":1,"close_after":1}.
    const std::string count = times ? fmt::format(R"("times":{},)", *times) : "";
    const std::string fault = fmt::format(R"({{"method":"{}","role":"{}","path":"{}",{}{}}})", endpoint.method,
                                          endpoint.role, endpoint.path, count, way);
    // A failed ASSERT_TRUE returns from this helper only, and the loop that called it goes on; the
    // streamed JSON shows which fault was refused.
    ASSERT_TRUE(fake().fault_json(fault).has_value()) << fault;
  }

  // Counts only the requests that match this row. An operation may send others as well, such as
  // the request that comes before a report download, and those must not change the expected
  // numbers.
  std::size_t requests_to(const Endpoint& endpoint) {
    std::size_t count = 0;
    for (const auto& request : requests()) {
      // The recorded target holds a real task id where the row's path has {task_id}, so it is
      // reduced to a key and compared as a pattern, not as text.
      const fakes::RequestKey key = fakes::request_key(request.method, request.target);
      count += fakes::key_matches(endpoint.method, endpoint.role, endpoint.path, nullptr, key);
    }
    return count;
  }

  // Each endpoint with each way, on a fresh fake.
  template <class Check>
  void for_each_endpoint(std::optional<int> times, Check check) {
    for (const Endpoint& endpoint : endpoints()) {
      // Each way is a ready JSON member that spoil() pastes into the fault: the first breaks the
      // answer off, the second cuts it short.
      for (const char* way : {R"("close_after":1)", R"("cut_to":1)"}) {
        // The checks sit in lambdas shared by all rows, so without this trace a failure would not
        // tell which endpoint and way it belongs to.
        SCOPED_TRACE(fmt::format("{} {} {}", endpoint.method, endpoint.path, way));
        // Without the reset a fault with no limit would still be in force for the next row, and
        // the requests of earlier rounds would be counted again.
        fake().reset();
        spoil(endpoint, way, times);
        // The fault has to be in place before run sends its first request. The check gets the
        // outcome and can still read the recorded requests, as the next reset comes only with the
        // next round.
        check(endpoint, endpoint.run(adapter()));
      }
    }
  }
};

TEST_F(UnreadableAnswers, AreAskedAgainAndTheNextGoodAnswerIsTaken) {
  for_each_endpoint(1, [&](const Endpoint& endpoint, const std::optional<std::string>& failure) {
    EXPECT_EQ(failure, std::nullopt);
    // The spoilt request and the good one after it.
    EXPECT_EQ(requests_to(endpoint), 2u);
  });
}

TEST_F(UnreadableAnswers, FailTheOperationOnlyAfterTheLastTry) {
  // Without a number of times every answer is spoilt, so no later try can rescue the operation.
  for_each_endpoint(std::nullopt, [&](const Endpoint& endpoint, const std::optional<std::string>& failure) {
    EXPECT_NE(failure, std::nullopt);
    // The first try and three retries; a fifth request would mean that the client's limit is not
    // kept.
    EXPECT_EQ(requests_to(endpoint), 4u);
  });
}

}  // namespace
}  // namespace quillon::market::testing
