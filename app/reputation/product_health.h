#pragma once
// Product health: each product of a period rated by its reviews, its sales of the main realization
// report and its top complaint theme. Products with sales are ranked by revenue and classed A, B or C
// by the revenue share of the products before them (below 80 % A, below 95 % B); each product gets a
// traffic light, its rating trend over the recent window and the complaint weighing most on it. The
// computation here is pure; product_health_command.h reads and joins its inputs.
//
// Figures are rounded half away from zero (averages and revenue to two decimals, percentages to one)
// and the traffic light compares the rounded figures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::reputation {

// The product's top complaint theme: the cluster most of its reviews matched.
struct HealthReason {
  std::string icon;
  std::string label;
  std::int64_t count = 0;

  bool operator==(const HealthReason&) const = default;
  static const json::RecordTable& json_table();
};

enum class HealthTier { red, amber, green };
std::span<const std::string_view> enum_names(HealthTier);

enum class AbcClass { A, B, C };
std::span<const std::string_view> enum_names(AbcClass);

// One product's figures of the period; zeros where it has no reviews or no sales.
struct ProductHealthInput {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string subject_name;
  double avg_rating = 0;  // rounded to two decimals
  std::int64_t reviews_total = 0;
  std::int64_t unanswered = 0;
  double response_rate_pct = 0;  // rounded to one decimal
  double revenue = 0;
  std::int64_t qty_sold = 0;
  std::int64_t qty_returned = 0;
  std::optional<double> recent_avg;  // none without reviews in the recent window
  std::optional<HealthReason> reason;
};

struct ProductHealthRow {
  std::int64_t nm_id = 0;
  std::string product_name;
  std::string subject_name;
  std::optional<AbcClass> tier;  // none for a product without sales
  double revenue = 0;
  double revenue_share_pct = 0;
  double avg_rating = 0;
  std::optional<double> recent_avg;
  std::optional<double> trend_delta;  // recent_avg − avg_rating, exactly when recent_avg is present
  std::int64_t reviews_total = 0;
  std::int64_t unanswered = 0;
  double response_rate_pct = 0;
  std::int64_t qty_sold = 0;
  double return_rate_pct = 0;  // units returned per unit sold
  std::optional<HealthReason> why;
  HealthTier health = HealthTier::green;

  static const json::RecordTable& json_table();
};

struct ProductHealthSummary {
  std::int64_t products_with_sales = 0;
  std::int64_t products_no_sales = 0;
  double pareto_top_share_pct = 0;  // the class-A products' share of the revenue
  std::int64_t attention_count = 0;  // red products
  std::int64_t total_unanswered = 0;
  double total_revenue = 0;

  static const json::RecordTable& json_table();
};

struct ProductHealthReport {
  std::vector<ProductHealthRow> products;  // with revenue or units sold: most revenue first, then nm_id
  std::vector<ProductHealthRow> no_sales;  // most reviews first, then nm_id
  ProductHealthSummary summary;

  static const json::RecordTable& json_table();
};

ProductHealthReport compute_product_health(std::vector<ProductHealthInput> inputs);

// The row of one product, classed `tier` (none outside the sales ranking) within `total_revenue`.
// Red only in class A: an average below 4.9 or returns above 2.5 %; amber for more than 70 %
// unanswered in class A, or an average below 4.9 elsewhere; a product without reviews is green
// unless a class-A return rate makes it red.
ProductHealthRow compute_product_health_row(const ProductHealthInput& input, std::optional<AbcClass> tier,
                                            double total_revenue);

}  // namespace quillon::reputation
