/*
 * Gathers what the database knows about each product of a period and passes it on to be rated.
 * get_product_health runs its reads in sequence and stops at the first failure, with an error text
 * naming the failed step. The rows are turned into maps keyed by nm_id, add_review_lookups adds
 * names and top complaints to them, and assemble_health_inputs joins everything into one input per
 * product. The list of products comes from the review and sales maps alone; the other lookups only
 * add detail.
 */
#include "app/reputation/product_health_command.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "app/db/storage_errors.h"
#include "app/reputation/complaint_themes.h"
#include "app/reputation/store/reputation_aggregates.h"
#include "core/time/calendar_day.h"

namespace quillon::reputation {
namespace {

// The application works for one seller.
constexpr std::int64_t seller_id = 1;
constexpr std::uint64_t recent_window_days = 30;

// Missing and empty candidates are both passed over, and once a name is kept, later reviews cannot
// replace it.
void take_first_non_empty(std::string& kept, const std::optional<std::string>& candidate) {
  if (kept.empty() && candidate) kept = *candidate;
}

// Names and top complaint of each product, from the period's reviews as they are read: the names
// from the index, the complaints from the reviews that may weigh in them (a year of reviews read
// whole is most of the command's time).
std::expected<void, sqlite::Error> add_review_lookups(db::Database& database, const std::string& date_from,
                                                      const std::string& date_to, HealthLookups& lookups) {
  auto named = visit_review_names(database, seller_id, date_from, date_to,
                                  [&](std::int64_t nm_id, const std::optional<std::string>& product_name,
                                      const std::optional<std::string>& subject_name) {
                                    // The entry is created even when the review carries neither
                                    // name; the names then stay empty until a later review of the
                                    // product supplies them.
                                    ProductNames& names = lookups.names[nm_id];
                                    take_first_non_empty(names.product_name, product_name);
                                    take_first_non_empty(names.subject_name, subject_name);
                                  });
  if (!named) return named;
  // Candidates arrive one review at a time, so each product gathers its own clusters here, and
  // they are evaluated only after the whole read has succeeded.
  std::map<std::int64_t, ThemeClusters> themes;
  auto visited = visit_complaint_candidates(database, seller_id, date_from, date_to,
                                            [&](const InsightReviewRow& row) { themes[row.nm_id].add(row); });
  if (!visited) return visited;
  for (auto& [nm_id, clusters] : themes) {
    // Calling result() on an rvalue lets it use up the clusters, which are not needed again. A
    // product without any theme gets no entry in `reasons`, so its input later has no reason.
    if (const auto found = std::move(clusters).result(); !found.empty()) {
      const ReviewTheme& top = found.front();
      lookups.reasons[nm_id] = {.icon = top.icon, .label = top.label, .count = top.count};
    }
  }
  return {};
}

// The rows (or the projected member of each) keyed by their nm_id.
template <class Row, class Projection = std::identity>
auto by_nm_id(std::vector<Row> rows, Projection project = {}) {
  // Invoking the projection yields a reference, which a map cannot store, so the reference and
  // const are stripped: a member pointer to a double gives a map of double.
  std::map<std::int64_t, std::remove_cvref_t<std::invoke_result_t<Projection, Row&>>> table;
  for (Row& row : rows) {
    const std::int64_t nm_id = row.nm_id;
    // emplace leaves an existing entry alone, so if an nm_id came twice the first row would be
    // kept.
    table.emplace(nm_id, std::move(std::invoke(project, row)));
  }
  return table;
}

// Returns null for an absent key, which lets callers test and use the result in one `if`. The
// pointer refers into the map and is good only while that entry exists.
template <class Key, class Value>
const Value* find_in(const std::map<Key, Value>& table, const Key& key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace

std::vector<ProductHealthInput> assemble_health_inputs(std::span<const std::int64_t> nm_ids,
                                                       const HealthLookups& lookups) {
  std::vector<ProductHealthInput> inputs;
  inputs.reserve(nm_ids.size());
  for (const std::int64_t nm_id : nm_ids) {
    ProductHealthInput input{.nm_id = nm_id};
    // The names are filled in first so that the review figures' product name can replace them
    // below; the subject name has no other source. A product missing from a lookup keeps the
    // defaults, such as zero revenue without sales.
    const ProductNames* names = find_in(lookups.names, nm_id);
    if (names) {
      input.product_name = names->product_name;
      input.subject_name = names->subject_name;
    }
    if (const ReviewAbcRow* reviews = find_in(lookups.reviews, nm_id)) {
      if (reviews->product_name && !reviews->product_name->empty()) input.product_name = *reviews->product_name;
      input.avg_rating = reviews->avg_rating;
      input.reviews_total = reviews->count_total;
      input.unanswered = reviews->count_unanswered;
      input.response_rate_pct = reviews->response_rate_pct;
    }
    if (const SkuSalesRow* sales = find_in(lookups.sales, nm_id)) {
      input.revenue = sales->revenue;
      input.qty_sold = sales->qty_sold;
      input.qty_returned = sales->qty_returned;
    }
    // Absence is kept apart from a value here: without an entry the optional stays empty, and the
    // row then shows no trend.
    if (const double* recent = find_in(lookups.recent_avg, nm_id)) input.recent_avg = *recent;
    if (const HealthReason* reason = find_in(lookups.reasons, nm_id)) input.reason = *reason;
    inputs.push_back(std::move(input));
  }
  return inputs;
}

std::string recent_window_start(const std::string& date_from, const std::string& date_to) {
  // Cutting the view to ten characters drops a time of day and is harmless on shorter text. An end
  // on 31 May gives a start on 1 May.
  const auto day = time::parse_day(std::string_view(date_to).substr(0, 10));
  if (!day) return date_from;
  const auto start = time::days_before(*day, recent_window_days);
  return start ? time::format_day(*start) : date_from;
}

std::expected<ProductHealthReport, std::string> get_product_health(std::string date_from, std::string date_to,
                                                                   app::AppState& state) {
  db::Database& database = *state.db;
  auto reviews = db::with_error_text(aggregate_wb_reviews_abc(database, seller_id, date_from, date_to),
                                     "aggregate_wb_reviews_abc failed: ");
  if (!reviews) return std::unexpected(std::move(reviews.error()));
  auto sales = db::with_error_text(get_sku_sales(database, seller_id, date_from, date_to), "get_sku_sales failed: ");
  if (!sales) return std::unexpected(std::move(sales.error()));
  // The window depends on `date_to` and not on the period's length, so for a one-week period it
  // reaches back before `date_from`.
  auto recent =
      db::with_error_text(nm_avg_rating_since(database, seller_id, recent_window_start(date_from, date_to), date_to),
                          "nm_avg_rating_since failed: ");
  if (!recent) return std::unexpected(std::move(recent.error()));
  // The rows are moved into the maps, so the three results must not be read after this. For the
  // recent averages only the number itself is kept.
  HealthLookups lookups{.reviews = by_nm_id(std::move(*reviews)),
                        .sales = by_nm_id(std::move(*sales)),
                        .recent_avg = by_nm_id(std::move(*recent), &NmAvgRatingRow::avg_rating)};
  if (auto read = db::with_error_text(add_review_lookups(database, date_from, date_to, lookups),
                                      "get_reviews_for_insights failed: ");
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  // Products only seen in the recent window are left out.
  std::vector<std::int64_t> nm_ids;
  for (const auto& [nm_id, row] : lookups.reviews) nm_ids.push_back(nm_id);
  for (const auto& [nm_id, row] : lookups.sales) nm_ids.push_back(nm_id);
  // A product with both reviews and sales is listed twice, and unique removes only neighbouring
  // duplicates, so sorting comes first: 7, 9, 7, 8 becomes 7, 7, 8, 9 and then 7, 8, 9.
  std::ranges::sort(nm_ids);
  const auto [duplicates_begin, duplicates_end] = std::ranges::unique(nm_ids);
  nm_ids.erase(duplicates_begin, duplicates_end);
  return compute_product_health(assemble_health_inputs(nm_ids, lookups));
}

}  // namespace quillon::reputation
