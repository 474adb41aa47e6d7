#include "app/analytics/reads/dashboard/risk_products.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/reads/dashboard/product_names.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

constexpr std::size_t shown_products = 10;

struct WeightedParts {
  double profitability = 0;  // Σ revenue · net profitability
  double drr = 0;            // Σ order revenue · DRR to orders
};

void add_part(std::map<std::int64_t, WeightedParts>& parts, std::int64_t product, std::string_view weight,
              std::string_view value, double weighted) {
  if (weight == metric_keys::revenue && value == metric_keys::net_margin) parts[product].profitability += weighted;
  if (weight == metric_keys::order_revenue && value == metric_keys::orders_drr) parts[product].drr += weighted;
}

std::expected<std::map<std::int64_t, WeightedParts>, sqlite::Error> weighted_parts(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to,
    std::optional<std::int64_t> product) {
  std::map<std::int64_t, WeightedParts> parts;
  if (product) {
    auto pairs = sum_weighted_pairs(connection, date_from, date_to, product);
    if (!pairs) return std::unexpected(pairs.error());
    for (const PairSums& pair : *pairs) {
      add_part(parts, *product, pair.weight_metric, pair.value_metric, pair.sums.weighted_total);
    }
    return parts;
  }
  auto pairs = sum_weighted_pairs_by_product(connection, date_from, date_to);
  if (!pairs) return std::unexpected(pairs.error());
  for (const ProductPairSums& pair : *pairs) {
    add_part(parts, pair.product_id, pair.weight_metric, pair.value_metric, pair.sums.weighted_total);
  }
  return parts;
}

double ratio(double part, double whole) { return whole == 0 ? 0 : part / whole; }

}  // namespace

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
                                                                     const SumsOfProducts& products) {
  auto parts = weighted_parts(connection, date_from, date_to, product);
  if (!parts) return std::unexpected(parts.error());
  std::vector<std::int64_t> ids;
  for (const auto& [id, sums] : products) ids.push_back(id);
  auto days = first_product_days(connection, date_from, date_to, ids);
  if (!days) return std::unexpected(days.error());
  std::vector<RiskProduct> risk;
  for (const auto& [id, sums] : products) {
    const WeightedParts& weighted = (*parts)[id];
    risk.push_back({id, "", total_of(sums, metric_keys::net_profit),
                    ratio(weighted.profitability, total_of(sums, metric_keys::revenue)),
                    ratio(weighted.drr, total_of(sums, metric_keys::order_revenue))});
  }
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
