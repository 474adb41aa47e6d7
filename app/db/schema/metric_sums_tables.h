#pragma once
// The sums of `normalized_metrics` kept at write time, so that a year of a seller's metrics costs
// what a week costs (app/analytics/store/metric_sums/ keeps and reads them):
// - `metric_day_sums`: per day and metric, over every product and the account;
// - `metric_month_sums`: per month ("YYYY-MM", the first seven characters of the date), product and
//   metric, one row a month and metric packing the cells of every product
//   (app/analytics/store/metric_sums/month_cells.h);
// - `weighted_day_sums`, `weighted_month_sums`: the same two cuts of the weighted means' parts,
//   Σ weight·value and Σ weight over the product-days whose weight metric is above 0 and whose
//   value metric is not 0, per pair of the two metrics, the month's packed as the metrics' are;
// - `metric_sums_state`: one row once the sums hold every row of the table (`built_through` NULL),
//   or while a build is under way (the last month it built); no row while they are not kept.
// A cell holds the sum of its rows' values, of their absolute values and of their squares (a month
// cell, only of the metrics that keep them: app/analytics/store/metric_sums/squared_metrics.h),
// and the number of rows (product-days for the weighted parts); a cell of no rows is not stored.

#include <string_view>

namespace quillon::db::schema {

// The form of the kept sums; a state of another form is built again. Raised whenever the cells or
// the pairs of the weighted means change.
inline constexpr int metric_sums_format = 3;

extern const std::string_view metric_sums_ddl;

// The month tables of the first form, a cell a row, which the packed form replaces; run before the
// tables are created where metric_month_sums still has a product column.
extern const std::string_view unpacked_month_sums_drop;

// Seeds the state "complete" of form ?1 where the metric table and the sums are all empty (a new
// vault).
extern const std::string_view metric_sums_state_seed;

}  // namespace quillon::db::schema
