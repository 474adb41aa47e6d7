#pragma once
// A period's advertising statistics (`campaign_stats`) summed for what the dashboard draws of them:
// the sums of each campaign and product, from which the page takes its cards, its funnels, its
// campaign table and its lists of campaigns, and the sums of each day for its charts. A campaign's statistics of a day are the
// sums over its app types, as `get_campaign_stats` lists them (campaign_stats.h).
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// One campaign and product of the period, with its sums.
struct CampaignGroup {
  std::int64_t advert_id = 0;
  std::int64_t nm_id = 0;
  // The product's name as the first of its days names it (of the days in order, the first that
  // names it at all; of two names that day, the lesser), empty when none does.
  std::string nm_name;
  std::int64_t views = 0;
  std::int64_t clicks = 0;
  std::int64_t atbs = 0;
  std::int64_t orders = 0;
  double sum = 0;        // spend, roubles
  double sum_price = 0;  // the value of its orders, roubles

  static const json::RecordTable& json_table();
};

// Every campaign and product of the period, ordered by campaign and product: few enough that the
// page filters them itself.
std::expected<std::vector<CampaignGroup>, sqlite::Error> read_campaign_groups(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to);

// The days of the period with statistics (of product `sku_id` and campaign `advert_id` when given),
// and each day's sums.
struct CampaignDays {
  std::vector<std::string> dates;
  std::vector<std::int64_t> views;
  std::vector<std::int64_t> clicks;
  std::vector<std::int64_t> atbs;
  std::vector<std::int64_t> orders;
  std::vector<double> sum;
  std::vector<double> sum_price;

  static const json::RecordTable& json_table();
};

std::expected<CampaignDays, sqlite::Error> read_campaign_days(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::optional<std::int64_t> sku_id,
                                                              std::optional<std::int64_t> advert_id);

}  // namespace quillon::analytics
