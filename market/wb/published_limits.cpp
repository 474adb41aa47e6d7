#include "market/wb/published_limits.h"

#include <chrono>

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

struct Published {
  HostRole role;
  HttpMethod method;
  std::string_view path;
  std::chrono::milliseconds interval;
  std::uint32_t burst;
  std::string_view category = {};  // one limit for the whole category of methods
};

// The finance report's own endpoint publishes no limit; it takes the realization report's
// (statistics GET /api/v5/supplier/reportDetailByPeriod), which it replaces. The feedbacks and
// questions category publishes one limit for all its methods.
constexpr Published published[] = {
    {HostRole::analytics, HttpMethod::post, "/api/analytics/v3/sales-funnel/products", 20s, 3},
    {HostRole::analytics, HttpMethod::post, "/api/v2/stocks-report/products/products", 20s, 3},
    {HostRole::analytics, HttpMethod::post, "/api/v2/stocks-report/products/sizes", 20s, 3},
    {HostRole::analytics, HttpMethod::post, "/api/v2/stocks-report/offices", 20s, 3},
    {HostRole::analytics, HttpMethod::get, "/api/v1/paid_storage", 1min, 5},
    {HostRole::analytics, HttpMethod::get, "/api/v1/paid_storage/tasks/{task_id}/status", 5s, 5},
    {HostRole::analytics, HttpMethod::get, "/api/v1/paid_storage/tasks/{task_id}/download", 1min, 1},
    {HostRole::analytics, HttpMethod::get, "/api/v1/acceptance_report", 1min, 1},
    {HostRole::analytics, HttpMethod::get, "/api/v1/acceptance_report/tasks/{task_id}/status", 5s, 1},
    {HostRole::analytics, HttpMethod::get, "/api/v1/acceptance_report/tasks/{task_id}/download", 1min, 1},
    {HostRole::analytics, HttpMethod::get, "/api/analytics/v1/measurement-penalties", 12s, 1},
    {HostRole::analytics, HttpMethod::get, "/api/analytics/v1/warehouse-measurements", 12s, 1},
    {HostRole::analytics, HttpMethod::get, "/api/analytics/v1/deductions", 1min, 1},
    {HostRole::analytics, HttpMethod::get, "/api/v1/analytics/goods-labeling", 1min, 10},
    {HostRole::analytics, HttpMethod::get, "/api/v1/analytics/antifraud-details", 10min, 10},
    {HostRole::advert, HttpMethod::get, "/adv/v1/promotion/count", 200ms, 5},
    {HostRole::advert, HttpMethod::get, "/adv/v3/fullstats", 20s, 1},
    {HostRole::advert, HttpMethod::get, "/adv/v1/upd", 1s, 5},
    {HostRole::statistics, HttpMethod::get, "/api/v1/supplier/orders", 1min, 1},
    {HostRole::finance, HttpMethod::post, "/api/finance/v1/sales-reports/detailed", 1min, 1},
    {HostRole::common, HttpMethod::get, "/api/v1/seller-info", 1min, 10},
    {HostRole::supplies, HttpMethod::post, "/api/v1/supplies", 2s, 10},
    {HostRole::supplies, HttpMethod::get, "/api/v1/supplies/{ID}", 2s, 10},
    {HostRole::feedbacks, HttpMethod::get, "/api/v1/feedbacks", 333ms, 6, "feedbacks"},
    {HostRole::feedbacks, HttpMethod::get, "/api/v1/questions", 333ms, 6, "feedbacks"},
    {HostRole::feedbacks, HttpMethod::get, "/api/common/v1/rating", 333ms, 6, "feedbacks"},
    {HostRole::feedbacks, HttpMethod::get, "/api/v1/new-feedbacks-questions", 333ms, 6, "feedbacks"},
    {HostRole::feedbacks, HttpMethod::post, "/api/v1/feedbacks/answer", 333ms, 6, "feedbacks"},
    // One limit for every method of the promotions calendar: 10 requests in 6 seconds.
    {HostRole::calendar, HttpMethod::get, "/api/v1/calendar/promotions", 600ms, 5, "calendar"},
    {HostRole::calendar, HttpMethod::get, "/api/v1/calendar/promotions/details", 600ms, 5, "calendar"},
    {HostRole::calendar, HttpMethod::get, "/api/v1/calendar/promotions/nomenclatures", 600ms, 5, "calendar"},
};

EndpointLimit limit_of(const Published& entry) {
  return EndpointLimit{.scope = std::string{host_role_name(entry.role)},
                       .method = entry.method,
                       .path = std::string{entry.path},
                       .interval = entry.interval,
                       .burst = entry.burst,
                       .category = std::string{entry.category}};
}

}  // namespace

std::vector<EndpointLimit> published_limits(HostRole role) {
  std::vector<EndpointLimit> limits;
  for (const Published& entry : published) {
    if (entry.role == role) limits.push_back(limit_of(entry));
  }
  return limits;
}

std::vector<EndpointLimit> all_published_limits() {
  std::vector<EndpointLimit> limits;
  for (const HostRole role : all_host_roles) {
    for (EndpointLimit& limit : published_limits(role)) limits.push_back(std::move(limit));
  }
  return limits;
}

}  // namespace quillon::market
