/*
 * Reads advertising campaign statistics of a period in two shapes: totals per campaign and
 * product, and totals per day. The group totals come from one statement and their names from
 * another, joined in memory by walking two lists sorted alike. The daily totals are split into
 * parallel lists, one per figure, as the rows arrive. An error in any row or statement is returned
 * in place of a partial answer.
 */
#include "app/analytics/reads/dashboard/campaign_sums.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// The sums of each campaign and product, their names left for names_sql.
constexpr std::string_view groups_sql =
    "SELECT advert_id, nm_id, '', SUM(views), SUM(clicks), SUM(atbs), SUM(orders), SUM(sum), SUM(sum_price) "
    "FROM campaign_stats WHERE date >= ?1 AND date <= ?2 GROUP BY advert_id, nm_id ORDER BY advert_id, nm_id";

// Each named group's first named day and, of the names that day, the least.
constexpr std::string_view names_sql =
    "SELECT f.advert_id, f.nm_id, (SELECT min(c.nm_name) FROM campaign_stats c WHERE c.date = f.day "
    "AND c.advert_id = f.advert_id AND c.nm_id = f.nm_id AND c.nm_name <> '') "
    "FROM (SELECT advert_id, nm_id, min(date) AS day FROM campaign_stats WHERE date >= ?1 AND date <= ?2 "
    "AND nm_name <> '' GROUP BY advert_id, nm_id) f ORDER BY f.advert_id, f.nm_id";

// A null ?3 or ?4 switches its filter off; with both given, a row has to match both. A day without
// matching rows yields no row, so the dates can have gaps.
constexpr std::string_view days_sql =
    "SELECT date, SUM(views), SUM(clicks), SUM(atbs), SUM(orders), SUM(sum), SUM(sum_price) FROM campaign_stats "
    "WHERE date >= ?1 AND date <= ?2 AND (?3 IS NULL OR nm_id = ?3) AND (?4 IS NULL OR advert_id = ?4) "
    "GROUP BY date ORDER BY date";

// Reads a row of names_sql, whose column order it relies on. CampaignGroup serves here only to
// carry the key and the name; the figures are not set, and the merge does not look at them.
std::expected<CampaignGroup, sqlite::Error> read_name(const sqlite::Row& row) {
  CampaignGroup named;
  auto advert = row.get<std::int64_t>(0);
  if (!advert) return std::unexpected(advert.error());
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  auto name = row.get<std::string>(2);
  if (!name) return std::unexpected(name.error());
  named.advert_id = *advert;
  named.nm_id = *product;
  named.nm_name = std::move(*name);
  return named;
}

// Carries one row of days_sql from read_day to the visitor that spreads it over the lists.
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
  // The pointers follow the column order of days_sql. Column 0 is the date, so place 0, the views,
  // reads column 1 and place 3, the orders, reads column 4. A count added to the statement shifts
  // the two sums read after the loop.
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

// The fields stand in the order of the columns of groups_sql, whose rows are read into this type;
// keep the two in step.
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

// Two statements, each one grouping of the period: the names' with the sums' would sort it twice.
std::expected<std::vector<CampaignGroup>, sqlite::Error> read_campaign_groups(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to) {
  // Both statements get the same period. That is what makes every named pair one of the groups,
  // which the merge below depends on.
  auto groups = connection.query_rows(groups_sql, {date_from, date_to}, sqlite::read_record<CampaignGroup>);
  if (!groups) return groups;
  auto names = connection.query_rows(names_sql, {date_from, date_to}, read_name);
  if (!names) return std::unexpected(names.error());
  // Both lists are ordered by campaign and product, the names' a part of the groups'.
  auto named = names->begin();
  // One pass is enough because a name waits until its group comes up. With groups (1,10), (1,20),
  // (2,10) and names for (1,10) and (2,10), the second group matches nothing and keeps the
  // placeholder from groups_sql, while the name of (2,10) stays in place for the third. If the two
  // orders differed, one unmatched name would hold back all the names after it.
  for (CampaignGroup& group : *groups) {
    if (named == names->end()) break;
    // The postfix step moves the name out of the current entry and advances to the next one, so
    // each name is used once.
    if (named->advert_id == group.advert_id && named->nm_id == group.nm_id) group.nm_name = std::move((named++)->nm_name);
  }
  return groups;
}

// An absent sku_id or advert_id is bound as null and so leaves that filter off. The four values
// are bound in the order of ?1 to ?4.
std::expected<CampaignDays, sqlite::Error> read_campaign_days(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::optional<std::int64_t> sku_id,
                                                              std::optional<std::int64_t> advert_id) {
  CampaignDays days;
  auto visited = connection.visit_rows(days_sql, {date_from, date_to, sku_id, advert_id}, read_day,
                                       [&](const CampaignDay& day) {
                                         // Each row adds one entry to every list, which keeps the
                                         // lists equally long and place i on the same day
                                         // throughout.
                                         days.dates.push_back(day.date);
                                         days.views.push_back(day.views);
                                         days.clicks.push_back(day.clicks);
                                         days.atbs.push_back(day.atbs);
                                         days.orders.push_back(day.orders);
                                         days.sum.push_back(day.sum);
                                         days.sum_price.push_back(day.sum_price);
                                       });
  // A failure part way leaves lists already partly filled; they are dropped and only the error
  // goes back.
  if (!visited) return std::unexpected(visited.error());
  return days;
}

}  // namespace quillon::analytics
