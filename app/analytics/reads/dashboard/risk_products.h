#pragma once
// "Товары под риском": the ten products (the account among them) that earned least in the period,
// each with its net profit, its net profitability weighted by each day's revenue and its DRR to
// orders weighted by each day's order revenue (each over the period's revenue or order revenue; 0
// when that is 0) and its last name. Products that earned the same keep the order in which they
// first appear in the table.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/dashboard/product_sums.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct RiskProduct {
  std::int64_t nm_id = 0;
  std::string name;
  double profit = 0;
  double profitability = 0;
  double drr = 0;

  static const json::RecordTable& json_table();
};

struct RiskParts {
  double profitability = 0;  // Σ revenue · net profitability
  double drr = 0;            // Σ order revenue · DRR to orders
};

// The parts of the two weighted means per product that the rows sum_products read gave, noted row
// by row as it handed them over (by date, then product).
class RiskPartsOfRows {
 public:
  void note(const PeriodRow& row);
  // The parts, once every row is noted.
  std::map<std::int64_t, RiskParts> take() &&;

 private:
  void close_day();

  std::map<std::int64_t, RiskParts> parts_;
  std::string day_;
  std::int64_t product_ = 0;
  PairValues values_;
};

// `products`: the period's sums per product (of `product` alone when given) of the net profit, the
// revenue and the order revenue, and `rows` what the rows they were read from gave.
std::expected<std::vector<RiskProduct>, sqlite::Error> risk_products(sqlite::Connection& connection,
                                                                     std::string_view date_from,
                                                                     std::string_view date_to,
                                                                     std::optional<std::int64_t> product,
                                                                     const SumsOfProducts& products,
                                                                     RiskPartsOfRows rows);

}  // namespace quillon::analytics
