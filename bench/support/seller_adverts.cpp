/*
 * Groups the advertised products into campaigns once, then simulates their statistics day by day.
 * The constructor forms the campaigns, advertise() adds one day's rows to two inserts, and
 * finish() completes both. Whether a campaign runs carries over from one call to the next, so the
 * days should be passed in order. The draws come from the generator in the shared SellerFill, so
 * changing their number or order changes the data drawn after them.
 */
#include "bench/support/seller_adverts.h"

#include <algorithm>
#include <cmath>

#include "app/analytics/rows/metric_builders.h"
#include "app/analytics/store/campaign_stats.h"

namespace quillon::bench {
namespace {

// The site and the two apps, and the share of the views each has.
struct Placement {
  std::int64_t app_type;
  double share;
};
// The shares add up to 1, so the placements split a product's views without changing their total
// mean.
constexpr Placement placements[] = {{1, 0.3}, {32, 0.45}, {64, 0.25}};

double round2(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace

SellerAdverts::SellerAdverts(SellerFill& fill)
    : fill_(fill),
      stats_(fill.connection, "campaign_stats", analytics::CampaignStatRow::json_table()),
      metrics_(fill.connection, "normalized_metrics", market::NormalizedMetricRow::json_table()) {
  Campaign forming;
  for (std::size_t product = 0; product < fill.catalog.products.size(); ++product) {
    if (!fill.catalog.products[product].advertised) continue;
    forming.products.push_back(product);
    // The limit is drawn again after each product: a campaign of two stays open on a draw of 2 and
    // closes on 0 or 1.
    if (forming.products.size() < 1 + fill.pick(4)) continue;
    forming.cost_per_click = 6 + static_cast<double>(fill.pick(20));
    campaigns_.push_back(std::move(forming));
    forming = {};
  }
  // The last products may run out before a draw closes their campaign; without this they would
  // never be advertised.
  if (!forming.products.empty()) {
    forming.cost_per_click = 9;
    campaigns_.push_back(std::move(forming));
  }
}

// `products` is indexed as the catalogue is, since the campaigns hold catalogue indexes.
void SellerAdverts::advertise(std::size_t day, const std::vector<ProductDay>& products) {
  double spend = 0;
  for (std::size_t c = 0; c < campaigns_.size(); ++c) {
    Campaign& campaign = campaigns_[c];
    // A running campaign pauses now and then for some days.
    if (fill_.share() < (campaign.running ? 0.03 : 0.15)) campaign.running = !campaign.running;
    if (!campaign.running) continue;
    for (const std::size_t product : campaign.products) {
      const SellerProduct& advertised = fill_.catalog.products[product];
      if (static_cast<int>(day) < advertised.first_day) continue;
      for (const Placement& placement : placements) {
        // With 10 orders the site's mean is (10 + 2) * 70 * 0.3 = 252 views. The 2 keeps the mean
        // above zero on a day without orders, as the Poisson distribution requires.
        const double mean_views = (static_cast<double>(products[product].orders) + 2) * 70 * placement.share;
        const auto views = std::poisson_distribution<std::int64_t>(mean_views)(fill_.random);
        const auto clicks = std::binomial_distribution<std::int64_t>(views, 0.02 + fill_.share() * 0.04)(fill_.random);
        // The cap for 10 orders on the site is floor(10 * 0.3 * 0.4) = 1. A product belongs to one
        // campaign and the shares add up to 1, so its advertised orders stay within 40 % of the
        // day's orders.
        const auto orders = std::min<std::int64_t>(
            static_cast<std::int64_t>(std::floor(static_cast<double>(products[product].orders) * placement.share * 0.4)),
            std::binomial_distribution<std::int64_t>(clicks, 0.08)(fill_.random));
        // Rounded before it is added, so that the day's spend is the sum of the costs as stored.
        const double cost = round2(static_cast<double>(clicks) * campaign.cost_per_click);
        spend += cost;
        const auto percent = [](std::int64_t part, std::int64_t whole) {
          return whole > 0 ? round2(static_cast<double>(part) * 100.0 / static_cast<double>(whole)) : 0.0;
        };
        // The values are positional and must follow the field order of CampaignStatRow.
        const analytics::CampaignStatRow row{fill_.days[day],
                                             campaign_id(c),
                                             placement.app_type,
                                             advertised.nm_id,
                                             advertised.name,
                                             views,
                                             clicks,
                                             percent(clicks, views),
                                             clicks > 0 ? round2(cost / static_cast<double>(clicks)) : 0,
                                             clicks / 10,
                                             orders,
                                             percent(orders, clicks),
                                             orders,
                                             cost,
                                             round2(static_cast<double>(orders) * advertised.price_with_discount())};
        stats_.add_record(row);
      }
    }
  }
  // Runs once a day after the campaigns, with a spend of 0 when none ran.
  for (const market::NormalizedMetricRow& row : analytics::ad_spend_rows_for_chunk({{fill_.days[day], round2(spend)}})) {
    metrics_.add_record(row);
  }
}

// An error from the statistics is returned at once, and the metrics insert is then not finished.
std::expected<void, sqlite::Error> SellerAdverts::finish() const {
  if (auto done = stats_.finish(); !done) return done;
  return metrics_.finish();
}

}  // namespace quillon::bench
