#include "app/analytics/reads/dashboard/risk_products.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/reads/dashboard/period_cells.h"
#include "app/analytics/reads/dashboard/product_names.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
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

struct PairRow {
  std::string_view date;
  std::int64_t product = 0;
  std::string_view metric;
  double value = 0;
};

std::expected<PairRow, sqlite::Error> read_pair_row(const sqlite::Row& row) {
  PairRow read;
  auto date = row.get<std::string_view>(0);
  if (!date) return std::unexpected(date.error());
  read.date = *date;
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  read.product = *product;
  auto metric = row.get<std::string_view>(2);
  if (!metric) return std::unexpected(metric.error());
  read.metric = *metric;
  auto value = row.get<double>(3);
  if (!value) return std::unexpected(value.error());
  read.value = *value;
  return read;
}

// Every product's parts of the two means: the kept month cells of the months the period holds
// whole, and for the other days the product-days' parts from the rows of the four metrics alone
// (the kept reads would pair every metric of every weighted mean for them).
std::expected<void, sqlite::Error> add_parts_of_products(sqlite::Connection& connection, std::string_view date_from,
                                                         std::string_view date_to,
                                                         std::map<std::int64_t, WeightedParts>& parts) {
  auto plan = plan_period_cells(connection, date_from, date_to);
  if (!plan) return std::unexpected(plan.error());
  if (plan->has_months()) {
    auto cells = visit_weighted_month_cells(connection, plan->first_month, plan->last_month,
                                            [&](const WeightedMonthCell& cell) {
                                              const WeightedPair& pair = weighted_pairs[cell.pair];
                                              add_part(parts, cell.product, pair.weight_metric, pair.value_metric,
                                                       cell.sums.weighted_total);
                                            });
    if (!cells) return std::unexpected(cells.error());
  }
  for (const RowDays& days : plan->row_days) {
    std::string day;
    std::int64_t product = 0;
    PairValues values;
    const auto take = [&] {
      values.take_parts([&](std::size_t index, const WeightedPart& part) {
        add_part(parts, product, weighted_pairs[index].weight_metric, weighted_pairs[index].value_metric,
                 part.weighted);
      });
    };
    auto rows = connection.visit_rows(
        "SELECT date, product_id, metric, value FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
        "AND metric IN (?3, ?4, ?5, ?6) ORDER BY date, product_id",
        {days.from, days.to, metric_keys::revenue, metric_keys::net_margin, metric_keys::order_revenue,
         metric_keys::orders_drr},
        read_pair_row, [&](const PairRow& row) {
          if (row.product != product || row.date != day) {
            take();
            day = row.date;
            product = row.product;
          }
          values.note(row.metric, row.value);
        });
    if (!rows) return std::unexpected(rows.error());
    take();
  }
  return {};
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
  if (auto added = add_parts_of_products(connection, date_from, date_to, parts); !added) {
    return std::unexpected(added.error());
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
