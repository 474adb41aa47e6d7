/*
 * Turns per-product review and sales figures into a ranked health report. compute_product_health
 * splits its inputs into selling and idle products, sorts each part, then walks the selling ones
 * from the highest revenue down to class them by cumulative share. compute_product_health_row
 * builds each row and asks health_of for its traffic light. The total revenue has to be complete
 * before that walk, because shares and classes are both measured against it. The json_table
 * functions describe the result types' fields for JSON.
 */
#include "app/reputation/product_health.h"

#include <algorithm>
#include <array>

#include "app/reputation/store/reputation_rows.h"
#include "core/json/record.h"

namespace quillon::reputation {
namespace {

constexpr double healthy_rating = 4.9;
constexpr double tolerated_return_rate_pct = 2.5;
constexpr double class_a_share_pct = 80.0;
constexpr double class_b_share_pct = 95.0;

// A whole of zero or below gives 0 instead of a division by zero, so a product with returns but no
// units sold has a return rate of 0. The helper takes a fraction: 3 returned of 120 sold is 0.025,
// which becomes 2.5.
double share_pct(double part, double whole) { return whole > 0 ? percent_with_one_decimal(part / whole) : 0.0; }

// An empty `tier` compares unequal to AbcClass::A, so a product outside the ranking is judged by
// the same rules as classes B and C and cannot become red.
HealthTier health_of(const ProductHealthInput& input, std::optional<AbcClass> tier, double return_rate_pct) {
  const bool class_a = tier == AbcClass::A;
  // This case has to come first: without reviews the average is 0, which the rating checks below
  // would take for a very poor rating.
  if (input.reviews_total == 0) {
    return class_a && return_rate_pct > tolerated_return_rate_pct ? HealthTier::red : HealthTier::green;
  }
  if (!class_a) return input.avg_rating < healthy_rating ? HealthTier::amber : HealthTier::green;
  // The rate arrives already rounded to one decimal, so 2.54 % counts as 2.5 and is tolerated,
  // while 2.56 % counts as 2.6 and is red.
  if (input.avg_rating < healthy_rating || return_rate_pct > tolerated_return_rate_pct) return HealthTier::red;
  // More than 70 % unanswered, counted exactly.
  return input.unanswered * 10 > input.reviews_total * 7 ? HealthTier::amber : HealthTier::green;
}

// Either figure is enough, so units sold for no revenue still place a product in the ranking.
bool has_sales(const ProductHealthInput& input) { return input.revenue > 0 || input.qty_sold > 0; }

}  // namespace

// The names follow the order of the enumerators, so a change to one list needs the same change in
// the other. The static array keeps the returned span valid after the call.
std::span<const std::string_view> enum_names(HealthTier) {
  static constexpr std::array<std::string_view, 3> names = {"red", "amber", "green"};
  return names;
}

std::span<const std::string_view> enum_names(AbcClass) {
  static constexpr std::array<std::string_view, 3> names = {"A", "B", "C"};
  return names;
}

const json::RecordTable& HealthReason::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"HealthReason", {
      field<&HealthReason::icon>("icon"),
      field<&HealthReason::label>("label"),
      field<&HealthReason::count>("count"),
  }};
  return table;
}

const json::RecordTable& ProductHealthRow::json_table() {
  using namespace json::fields;
  using R = ProductHealthRow;
  // The fields marked optional are the ones the row holds as std::optional.
  static const json::RecordTable table{"ProductHealthRow", {
      field<&R::nm_id>("nm_id"),
      field<&R::product_name>("product_name"),
      field<&R::subject_name>("subject_name"),
      field<&R::tier>("tier", optional),
      field<&R::revenue>("revenue"),
      field<&R::revenue_share_pct>("revenue_share_pct"),
      field<&R::avg_rating>("avg_rating"),
      field<&R::recent_avg>("recent_avg", optional),
      field<&R::trend_delta>("trend_delta", optional),
      field<&R::reviews_total>("reviews_total"),
      field<&R::unanswered>("unanswered"),
      field<&R::response_rate_pct>("response_rate_pct"),
      field<&R::qty_sold>("qty_sold"),
      field<&R::return_rate_pct>("return_rate_pct"),
      field<&R::why>("why", optional),
      field<&R::health>("health"),
  }};
  return table;
}

const json::RecordTable& ProductHealthSummary::json_table() {
  using namespace json::fields;
  using R = ProductHealthSummary;
  static const json::RecordTable table{"ProductHealthSummary", {
      field<&R::products_with_sales>("products_with_sales"),
      field<&R::products_no_sales>("products_no_sales"),
      field<&R::pareto_top_share_pct>("pareto_top_share_pct"),
      field<&R::attention_count>("attention_count"),
      field<&R::total_unanswered>("total_unanswered"),
      field<&R::total_revenue>("total_revenue"),
  }};
  return table;
}

const json::RecordTable& ProductHealthReport::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ProductHealthReport", {
      field<&ProductHealthReport::products>("products"),
      field<&ProductHealthReport::no_sales>("no_sales"),
      field<&ProductHealthReport::summary>("summary"),
  }};
  return table;
}

ProductHealthRow compute_product_health_row(const ProductHealthInput& input, std::optional<AbcClass> tier,
                                            double total_revenue) {
  // Computed once, so the row shows the same rounded rate that decides its traffic light.
  const double return_rate_pct = share_pct(static_cast<double>(input.qty_returned), static_cast<double>(input.qty_sold));
  ProductHealthRow row{
      .nm_id = input.nm_id,
      .product_name = input.product_name,
      .subject_name = input.subject_name,
      .tier = tier,
      .revenue = round_to_two_decimals(input.revenue),
      .revenue_share_pct = share_pct(input.revenue, total_revenue),
      .avg_rating = round_to_two_decimals(input.avg_rating),
      .reviews_total = input.reviews_total,
      .unanswered = input.unanswered,
      .response_rate_pct = input.response_rate_pct,
      .qty_sold = input.qty_sold,
      .return_rate_pct = return_rate_pct,
      .why = input.reason,
      .health = health_of(input, tier, return_rate_pct),
  };
  // Both fields are set together, so a trend does not appear without its recent average. A recent
  // 4.6 against 4.8 for the period gives -0.2: negative means ratings are falling.
  if (input.recent_avg) {
    row.recent_avg = round_to_two_decimals(*input.recent_avg);
    row.trend_delta = round_to_two_decimals(*input.recent_avg - input.avg_rating);
  }
  return row;
}

ProductHealthReport compute_product_health(std::vector<ProductHealthInput> inputs) {
  // The returned subrange holds the products that fail has_sales. Both spans below view the
  // storage of `inputs`, so the vector must not grow or shrink while they are in use.
  const auto without_sales = std::ranges::stable_partition(inputs, has_sales);
  std::span<ProductHealthInput> selling(inputs.begin(), without_sales.begin());
  std::span<ProductHealthInput> idle(without_sales.begin(), without_sales.end());
  // The nm_id tie-break fixes the order of equal revenues, which matters beyond display: a
  // product's class depends on what is ranked above it.
  std::ranges::sort(selling, [](const ProductHealthInput& a, const ProductHealthInput& b) {
    return a.revenue != b.revenue ? a.revenue > b.revenue : a.nm_id < b.nm_id;
  });
  std::ranges::sort(idle, [](const ProductHealthInput& a, const ProductHealthInput& b) {
    return a.reviews_total != b.reviews_total ? a.reviews_total > b.reviews_total : a.nm_id < b.nm_id;
  });

  ProductHealthReport report;
  double total = 0;
  for (const ProductHealthInput& input : selling) total += input.revenue;
  double before = 0;  // the revenue of the products ranked above the current one
  double class_a_revenue = 0;
  // With revenues 700, 200, 60 and 40 the shares ranked above are 0, 70, 90 and 96 %, giving
  // classes A, A, B and C; class A then holds 900 of 1000, or 90 %.
  for (const ProductHealthInput& input : selling) {
    // The share is taken before the product's own revenue, so the first product is always class A.
    const double cumulative_pct = total > 0 ? before / total * 100.0 : 0.0;
    // Without the test for a total of zero or below, the cumulative share of 0 would put every
    // product in class A.
    const AbcClass tier = total <= 0                            ? AbcClass::C
                          : cumulative_pct < class_a_share_pct ? AbcClass::A
                          : cumulative_pct < class_b_share_pct ? AbcClass::B
                                                                : AbcClass::C;
    report.products.push_back(compute_product_health_row(input, tier, total));
    if (report.products.back().health == HealthTier::red) ++report.summary.attention_count;
    if (tier == AbcClass::A) class_a_revenue += input.revenue;
    before += input.revenue;
  }
  for (const ProductHealthInput& input : idle) report.no_sales.push_back(compute_product_health_row(input, std::nullopt, 0));

  ProductHealthSummary& summary = report.summary;
  summary.products_with_sales = static_cast<std::int64_t>(report.products.size());
  summary.products_no_sales = static_cast<std::int64_t>(report.no_sales.size());
  summary.pareto_top_share_pct = share_pct(class_a_revenue, total);
  // Partitioning and sorting only reordered `inputs`, so this sum covers idle products as well as
  // selling ones.
  for (const ProductHealthInput& input : inputs) summary.total_unanswered += input.unanswered;
  // The total is rounded only here, after the shares and classes were computed from the exact sum.
  summary.total_revenue = round_to_two_decimals(total);
  return report;
}

}  // namespace quillon::reputation
