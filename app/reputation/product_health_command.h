#pragma once
// The product health command for seller 1: four reads of the reputation store, one after the other
// (the period's review figures per product, its sales per product, the per-product averages of the
// recent window and the period's reviews), joined per product and handed to compute_product_health.
// The first failing read ends the command with its name, " failed: " and the database error's text.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/reputation/product_health.h"
#include "app/reputation/store/reputation_rows.h"
#include "app/state/app_state.h"

namespace quillon::reputation {

// The names a product's reviews give: the first non-empty ones in the order they were read.
struct ProductNames {
  std::string product_name;
  std::string subject_name;
};

// What is known of each product, by nm_id.
struct HealthLookups {
  std::map<std::int64_t, ReviewAbcRow> reviews;
  std::map<std::int64_t, SkuSalesRow> sales;
  std::map<std::int64_t, double> recent_avg;
  std::map<std::int64_t, ProductNames> names;
  std::map<std::int64_t, HealthReason> reasons;
};

// One input per id, in the order of `nm_ids`. The review figures' name wins when not empty, else the
// reviews' own.
std::vector<ProductHealthInput> assemble_health_inputs(std::span<const std::int64_t> nm_ids,
                                                       const HealthLookups& lookups);

// The first day of the recent window: 30 days before the day `date_to` begins with (its first ten
// characters), or `date_from` when those are no day or the day cannot be moved back that far.
std::string recent_window_start(const std::string& date_from, const std::string& date_to);

// Products with reviews created within [date_from, date_to] (compared as text) or with main-report
// lines on its days; the recent window ends at `date_to` as well.
std::expected<ProductHealthReport, std::string> get_product_health(std::string date_from, std::string date_to,
                                                                   app::AppState& state);

}  // namespace quillon::reputation
