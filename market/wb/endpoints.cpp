/*
 * Holds the client's endpoints in one constant table and lends it out as a read-only span. Each
 * row joins a request's host, method, path and constant query parameters to the pace kept for it,
 * so a change of a path or a parameter in a fetch function has to be matched in its row here.
 */
#include "market/wb/endpoints.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

// The table is built on the first call and lives until the program ends; C++ makes that first
// construction happen once even when several threads arrive together.
const std::vector<WbEndpoint>& table() {
  using enum HostRole;
  // `using enum` brings in the names of HostRole alone, so the two methods get short names of
  // their own.
  constexpr HttpMethod get = HttpMethod::get;
  constexpr HttpMethod post = HttpMethod::post;
  // The last columns are interval, burst and, for some rows, category. A row with 20s and 3 lets
  // three requests go at once and then regains one every 20 seconds; 10 requests in 6 seconds give
  // the calendar's 600ms. Rows that share a category share one limit, so they must carry the same
  // interval and burst. Parameters sent only at times stay out of the query column: the anti-fraud
  // row lists none because `date` depends on a given day, and the feedbacks row omits `dateFrom`
  // and `dateTo`.
  static const std::vector<WbEndpoint> endpoints{
      {analytics, post, "/api/analytics/v3/sales-funnel/products", {}, 20s, 3},
      {analytics, post, "/api/v2/stocks-report/products/products", {}, 20s, 3},
      {analytics, post, "/api/v2/stocks-report/products/sizes", {}, 20s, 3},
      {analytics, post, "/api/v2/stocks-report/offices", {}, 20s, 3},
      {analytics, get, "/api/v1/paid_storage", {"dateFrom", "dateTo"}, 1min, 5},
      {analytics, get, "/api/v1/paid_storage/tasks/{task_id}/status", {}, 5s, 5},
      {analytics, get, "/api/v1/paid_storage/tasks/{task_id}/download", {}, 1min, 1},
      {analytics, get, "/api/v1/acceptance_report", {"dateFrom", "dateTo"}, 1min, 1},
      {analytics, get, "/api/v1/acceptance_report/tasks/{task_id}/status", {}, 5s, 1},
      {analytics, get, "/api/v1/acceptance_report/tasks/{task_id}/download", {}, 1min, 1},
      // Penalties (tab=penalty) and warehouse measurements (tab=measurement) are one method, one limit.
      {analytics, get, "/api/v1/analytics/warehouse-measurements", {"tab", "dateFrom", "dateTo", "limit", "offset"}, 12s, 1},
      {analytics, get, "/api/analytics/v1/deductions", {"dateFrom", "dateTo", "limit", "offset"}, 1min, 1},
      {analytics, get, "/api/v1/analytics/goods-labeling", {"dateFrom", "dateTo"}, 1min, 10},
      {analytics, get, "/api/v1/analytics/antifraud-details", {}, 10min, 10},
      {advert, get, "/adv/v1/promotion/count", {}, 200ms, 5},
      {advert, get, "/adv/v3/fullstats", {"ids", "beginDate", "endDate"}, 20s, 1},
      {advert, get, "/adv/v1/upd", {"from", "to"}, 1s, 5},
      {statistics, get, "/api/v1/supplier/orders", {"dateFrom", "flag"}, 1min, 1},
      // The finance report's own method publishes no limit; it keeps the one of the realization
      // report it replaces (statistics GET /api/v5/supplier/reportDetailByPeriod).
      {finance, post, "/api/finance/v1/sales-reports/detailed", {}, 1min, 1},
      {finance, get, "/api/v1/account/balance", {}, 1min, 1},
      {common, get, "/api/v1/seller-info", {}, 1min, 10},
      {supplies, post, "/api/v1/supplies", {"limit", "offset"}, 2s, 10},
      {supplies, get, "/api/v1/supplies/{ID}", {"isPreorderID"}, 2s, 10},
      // One limit for every method of the feedbacks and questions category.
      {feedbacks, get, "/api/v1/feedbacks", {"isAnswered", "take", "skip", "order"}, 333ms, 6, "feedbacks"},
      {feedbacks, get, "/api/v1/questions", {"isAnswered", "take", "skip", "order"}, 333ms, 6, "feedbacks"},
      {feedbacks, get, "/api/common/v1/rating", {}, 333ms, 6, "feedbacks"},
      {feedbacks, get, "/api/v1/new-feedbacks-questions", {}, 333ms, 6, "feedbacks"},
      {feedbacks, post, "/api/v1/feedbacks/answer", {}, 333ms, 6, "feedbacks"},
      // One limit for every method of the promotions calendar: 10 requests in 6 seconds.
      {calendar, get, "/api/v1/calendar/promotions", {"startDateTime", "endDateTime", "allPromo", "limit"}, 600ms, 5,
       "calendar"},
      {calendar, get, "/api/v1/calendar/promotions/details", {"promotionIDs"}, 600ms, 5, "calendar"},
      {calendar, get, "/api/v1/calendar/promotions/nomenclatures", {"promotionID", "inAction", "limit"}, 600ms, 5,
       "calendar"},
  };
  return endpoints;
}

}  // namespace

// The span points into the static table, so callers may keep it, and the string views in its rows,
// for as long as the program runs.
std::span<const WbEndpoint> wb_endpoints() { return table(); }

}  // namespace quillon::market
