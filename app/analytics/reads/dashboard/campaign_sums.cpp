#include "app/analytics/reads/dashboard/campaign_sums.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// The period's rows once; each group's name from the rows of the first day that names it.
constexpr std::string_view groups_sql =
    "WITH rows AS MATERIALIZED (SELECT advert_id, nm_id, date, nm_name, views, clicks, atbs, orders, sum, sum_price "
    "  FROM campaign_stats WHERE date >= ?1 AND date <= ?2), "
    "firsts AS (SELECT advert_id, nm_id, min(date) AS day FROM rows WHERE nm_name <> '' GROUP BY advert_id, nm_id), "
    "names AS (SELECT r.advert_id, r.nm_id, min(r.nm_name) AS nm_name FROM rows r JOIN firsts f "
    "  ON r.advert_id = f.advert_id AND r.nm_id = f.nm_id AND r.date = f.day WHERE r.nm_name <> '' "
    "  GROUP BY r.advert_id, r.nm_id), "
    "sums AS (SELECT advert_id, nm_id, SUM(views) AS views, SUM(clicks) AS clicks, SUM(atbs) AS atbs, "
    "  SUM(orders) AS orders, SUM(sum) AS sum, SUM(sum_price) AS sum_price FROM rows GROUP BY advert_id, nm_id) "
    "SELECT s.advert_id, s.nm_id, COALESCE(n.nm_name, ''), s.views, s.clicks, s.atbs, s.orders, s.sum, s.sum_price "
    "FROM sums s LEFT JOIN names n ON n.advert_id = s.advert_id AND n.nm_id = s.nm_id ORDER BY s.advert_id, s.nm_id";

constexpr std::string_view days_sql =
    "SELECT date, SUM(views), SUM(clicks), SUM(atbs), SUM(orders), SUM(sum), SUM(sum_price) FROM campaign_stats "
    "WHERE date >= ?1 AND date <= ?2 AND (?3 IS NULL OR nm_id = ?3) AND (?4 IS NULL OR advert_id = ?4) "
    "GROUP BY date ORDER BY date";

struct CampaignDay {
  std::string date;
  std::int64_t views = 0, clicks = 0, atbs = 0, orders = 0;
  double sum = 0, sum_price = 0;
};

std::expected<CampaignDay, sqlite::Error> read_day(const sqlite::Row& row) {
  CampaignDay day;
  auto date = row.get<std::string>(0);
  if (!date) return std::unexpected(date.error());
  day.date = std::move(*date);
  std::int64_t* counts[] = {&day.views, &day.clicks, &day.atbs, &day.orders};
  for (int at = 0; at < 4; ++at) {
    auto count = row.get<std::int64_t>(at + 1);
    if (!count) return std::unexpected(count.error());
    *counts[at] = *count;
  }
  auto sum = row.get<double>(5);
  if (!sum) return std::unexpected(sum.error());
  auto sum_price = row.get<double>(6);
  if (!sum_price) return std::unexpected(sum_price.error());
  day.sum = *sum;
  day.sum_price = *sum_price;
  return day;
}

}  // namespace

const json::RecordTable& CampaignGroup::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CampaignGroup", {
      field<&CampaignGroup::advert_id>("advert_id"),
      field<&CampaignGroup::nm_id>("nm_id"),
      field<&CampaignGroup::nm_name>("nm_name"),
      field<&CampaignGroup::views>("views"),
      field<&CampaignGroup::clicks>("clicks"),
      field<&CampaignGroup::atbs>("atbs"),
      field<&CampaignGroup::orders>("orders"),
      field<&CampaignGroup::sum>("sum"),
      field<&CampaignGroup::sum_price>("sum_price"),
  }};
  return table;
}

const json::RecordTable& CampaignDays::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CampaignDays", {
      field<&CampaignDays::dates>("dates"),
      field<&CampaignDays::views>("views"),
      field<&CampaignDays::clicks>("clicks"),
      field<&CampaignDays::atbs>("atbs"),
      field<&CampaignDays::orders>("orders"),
      field<&CampaignDays::sum>("sum"),
      field<&CampaignDays::sum_price>("sum_price"),
  }};
  return table;
}

std::expected<std::vector<CampaignGroup>, sqlite::Error> read_campaign_groups(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  return connection.query_rows(groups_sql, {date_from, date_to}, sqlite::read_record<CampaignGroup>);
}

std::expected<CampaignDays, sqlite::Error> read_campaign_days(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::optional<std::int64_t> sku_id,
                                                              std::optional<std::int64_t> advert_id) {
  CampaignDays days;
  auto visited = connection.visit_rows(days_sql, {date_from, date_to, sku_id, advert_id}, read_day,
                                       [&](const CampaignDay& day) {
                                         days.dates.push_back(day.date);
                                         days.views.push_back(day.views);
                                         days.clicks.push_back(day.clicks);
                                         days.atbs.push_back(day.atbs);
                                         days.orders.push_back(day.orders);
                                         days.sum.push_back(day.sum);
                                         days.sum_price.push_back(day.sum_price);
                                       });
  if (!visited) return std::unexpected(visited.error());
  return days;
}

}  // namespace quillon::analytics
