/*
 * Ranks products by net profit, lowest first, and returns at most ten of them with two weighted
 * ratios each. Rows are first noted one by one in RiskPartsOfRows, which turns a product's day
 * into weighted parts; risk_products then takes that object, adds the parts of whole months from
 * stored cells and divides by the period's totals. Both sources pass through add_part into one map
 * keyed by product, so a day must come from one source and not from both. First days are looked up
 * for all products because the ranking needs them, names just for those that remain.
 */
#include "app/analytics/reads/dashboard/risk_products.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/reads/dashboard/period_cells.h"
#include "app/analytics/reads/dashboard/product_names.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

constexpr std::size_t shown_products = 10;

// Puts a weighted value into the mean it belongs to. Other metric pairs are passed over, and a
// product gets a map entry only when one of the two pairs matches.
void add_part(std::map<std::int64_t, RiskParts>& parts, std::int64_t product, std::string_view weight,
              std::string_view value, double weighted) {
  if (weight == metric_keys::revenue && value == metric_keys::net_margin) parts[product].profitability += weighted;
  if (weight == metric_keys::order_revenue && value == metric_keys::orders_drr) parts[product].drr += weighted;
}

// Every product's parts of the two means: the kept month cells of the months the period holds
// whole beside what the rows of its other days gave.
std::expected<std::map<std::int64_t, RiskParts>, sqlite::Error> weighted_parts(sqlite::Connection& connection,
                                                                              std::string_view date_from,
                                                                              std::string_view date_to,
                                                                              std::optional<std::int64_t> product,
                                                                              RiskPartsOfRows rows) {
  auto parts = std::move(rows).take();
  // For a single product the month cells are not read, so the noted rows must cover the whole
  // period by themselves.
  if (product) return parts;
  auto plan = plan_period_cells(connection, date_from, date_to);
  if (!plan) return std::unexpected(plan.error());
  if (!plan->has_months()) return parts;
  auto cells = visit_weighted_month_cells(connection, plan->first_month, plan->last_month,
                                          [&](const WeightedMonthCell& cell) {
                                            // The cell's pair number indexes the same
                                            // weighted_pairs table as close_day does, so both
                                            // sources give a pair the same meaning.
                                            const WeightedPair& pair = weighted_pairs[cell.pair];
                                            add_part(parts, cell.product, pair.weight_metric, pair.value_metric,
                                                     cell.sums.weighted_total);
                                          });
  if (!cells) return std::unexpected(cells.error());
  return parts;
}

double ratio(double part, double whole) { return whole == 0 ? 0 : part / whole; }

}  // namespace

void RiskPartsOfRows::note(const PeriodRow& row) {
  if (row.product != product_ || row.date != day_) {
    // The finished day is closed before product_ changes, because close_day books its parts under
    // product_. Rows of one product and day must therefore come together.
    close_day();
    day_ = row.date;
    product_ = row.product;
  }
  values_.note(row.metric, row.value);
}

void RiskPartsOfRows::close_day() {
  values_.take_parts([&](std::size_t index, const WeightedPart& part) {
    add_part(parts_, product_, weighted_pairs[index].weight_metric, weighted_pairs[index].value_metric, part.weighted);
  });
}

std::map<std::int64_t, RiskParts> RiskPartsOfRows::take() && {
  // No further row arrives to close the last day, so it is closed here; without this its parts
  // would be lost.
  close_day();
  return std::move(parts_);
}

const json::RecordTable& RiskProduct::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RiskProduct", {
      field<&RiskProduct::nm_id>("nm_id"),
      field<&RiskProduct::name>("name"),
      field<&RiskProduct::profit>("profit"),
      field<&RiskProduct::profitability>("profitability"),
      field<&RiskProduct::drr>("drr"),
  }};
  return table;
}

std::expected<std::vector<RiskProduct>, sqlite::Error> risk_products(sqlite::Connection& connection,
                                                                     std::string_view date_from,
                                                                     std::string_view date_to,
                                                                     std::optional<std::int64_t> product,
                                                                     const SumsOfProducts& products,
                                                                     RiskPartsOfRows rows) {
  auto parts = weighted_parts(connection, date_from, date_to, product, std::move(rows));
  if (!parts) return std::unexpected(parts.error());
  std::vector<std::int64_t> ids;
  for (const auto& [id, sums] : products) ids.push_back(id);
  auto days = first_product_days(connection, date_from, date_to, ids);
  if (!days) return std::unexpected(days.error());
  std::vector<RiskProduct> risk;
  for (const auto& [id, sums] : products) {
    // A product without parts gets a zero entry here, and so zero ratios.
    const RiskParts& weighted = (*parts)[id];
    // The divisor is the period's total, not a count of days. Revenue 200 at a margin of 10 and
    // revenue 100 at 40 give (2000 + 4000) / 300 = 20, where the plain mean would be 25.
    risk.push_back({id, "", total_of(sums, metric_keys::net_profit),
                    ratio(weighted.profitability, total_of(sums, metric_keys::revenue)),
                    ratio(weighted.drr, total_of(sums, metric_keys::order_revenue))});
  }
  // The id comes last so that products equal in profit and first day still have a fixed order.
  // std::tie holds references, so a comparison copies nothing.
  const auto order = [&](const RiskProduct& product) { return std::tie(product.profit, (*days)[product.nm_id], product.nm_id); };
  std::ranges::sort(risk, [&](const RiskProduct& a, const RiskProduct& b) { return order(a) < order(b); });
  if (risk.size() > shown_products) risk.resize(shown_products);
  std::vector<std::int64_t> shown;
  for (const RiskProduct& entry : risk) shown.push_back(entry.nm_id);
  auto names = last_product_names(connection, date_from, date_to, shown);
  if (!names) return std::unexpected(names.error());
  for (RiskProduct& entry : risk) entry.name = (*names)[entry.nm_id];
  return risk;
}

}  // namespace quillon::analytics
