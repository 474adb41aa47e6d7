/*
 * Reads the period's rows once and then passes the same read-only span to separate passes for
 * tags, size verdicts, photos and complaint clusters. get_reputation_insights does the read and
 * build_reputation_insights puts the parts together, so everything after the read works on plain
 * rows without a database. The passes written here keep their tallies in locals and do not depend
 * on each other's order, but they do depend on the order of the rows. Stored JSON that cannot be
 * used becomes an empty list in the helpers, so no pass has an error to report.
 */
#include "app/reputation/insights.h"

#include <algorithm>
#include <map>

#include "app/db/storage_errors.h"
#include "app/reputation/store/reputation_aggregates.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/json/value.h"
#include "core/text/lower_case.h"
#include "core/text/white_space.h"

namespace quillon::reputation {
namespace {

// The application works for one seller.
constexpr std::int64_t seller_id = 1;
// Applies to each of the two lists on its own, so one result can carry up to 48 tags.
constexpr std::size_t themes_per_list = 24;
// Limits URLs, not reviews: one review with 12 photos fills the sample alone.
constexpr std::size_t photo_samples = 12;
// Compared with the share after rounding: 3 verdicts in 20 reviews give 15.0 and pass, 2 in 14
// give 14.3 and do not.
constexpr double size_fit_coverage_pct = 15.0;

// The tags of one review, trimmed, empty ones dropped; none when the JSON is not an array of texts.
std::vector<std::string> tags_of(const std::optional<std::string>& bables_json) {
  if (!bables_json || bables_json->empty()) return {};
  auto tags = json::read<std::vector<std::string>>(*bables_json, json::Use::stored_data);
  if (!tags) return {};
  std::vector<std::string> kept;
  for (const std::string& tag : *tags) {
    // trimmed only views the characters of tag, so emplace_back copies them into a string that
    // outlives the parsed list.
    if (const std::string_view trimmed = text::trim_white_space(tag); !trimmed.empty()) kept.emplace_back(trimmed);
  }
  return kept;
}

// With no reviews the division would be 0.0 / 0.0, which is NaN, so 0.0 is answered instead. The
// casts keep it from being an integer division, where 3 of 20 would give 0.
double share_pct(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? percent_with_one_decimal(static_cast<double>(part) / static_cast<double>(whole)) : 0.0;
}

// The photo's URL: its "miniSize" when it has that key, else its "fullSize"; none unless a text.
std::optional<std::string> photo_url(const json::Value& photo) {
  const auto* object = photo.get_if<json::Value::Object>();
  if (!object) return std::nullopt;
  auto found = object->find("miniSize");
  // The fallback turns on the key being absent, not on its value: a "miniSize" of null beside a
  // good "fullSize" still gives no URL.
  if (found == object->end()) found = object->find("fullSize");
  if (found == object->end()) return std::nullopt;
  const auto* url = found->second.get_if<std::string>();
  return url ? std::optional{*url} : std::nullopt;
}

}  // namespace

// The static local is built on the first call, by one thread even if several arrive together, and
// later calls return the same object. The other tables here work the same way. The quoted names
// are the JSON keys and do not follow a renamed member.
const json::RecordTable& TagTheme::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"TagTheme", {
      field<&TagTheme::label>("label"),
      field<&TagTheme::count>("count"),
      field<&TagTheme::avg_rating>("avg_rating"),
  }};
  return table;
}

const json::RecordTable& ReviewAttention::json_table() {
  using namespace json::fields;
  using R = ReviewAttention;
  static const json::RecordTable table{"ReviewAttention", {
      field<&R::low_rating_count>("low_rating_count"),
      field<&R::rejected_returned_count>("rejected_returned_count"),
      field<&R::cons_count>("cons_count"),
      field<&R::clusters>("clusters"),
  }};
  return table;
}

const json::RecordTable& SizeFitRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SizeFitRow", {
      field<&SizeFitRow::nm_id>("nm_id"),
      field<&SizeFitRow::product_name>("product_name"),
      field<&SizeFitRow::with_size>("with_size"),
      field<&SizeFitRow::ok>("ok"),
      field<&SizeFitRow::smaller>("smaller"),
      field<&SizeFitRow::bigger>("bigger"),
  }};
  return table;
}

const json::RecordTable& SizeFitSummary::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SizeFitSummary", {
      field<&SizeFitSummary::available>("available"),
      field<&SizeFitSummary::coverage_pct>("coverage_pct"),
      field<&SizeFitSummary::skus>("skus"),
  }};
  return table;
}

const json::RecordTable& ReviewPhotos::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ReviewPhotos", {
      field<&ReviewPhotos::count>("count"),
      field<&ReviewPhotos::sample_urls>("sample_urls"),
  }};
  return table;
}

const json::RecordTable& ReputationInsights::json_table() {
  using namespace json::fields;
  using R = ReputationInsights;
  static const json::RecordTable table{"ReputationInsights", {
      field<&R::total_reviews>("total_reviews"),
      field<&R::themes_positive>("themes_positive"),
      field<&R::themes_negative>("themes_negative"),
      field<&R::attention>("attention"),
      field<&R::size_fit>("size_fit"),
      field<&R::photos>("photos"),
  }};
  return table;
}

TagThemes group_tag_themes(std::span<const InsightReviewRow> rows) {
  struct Tally {
    std::int64_t count = 0;
    std::int64_t rating_sum = 0;
  };
  std::map<std::string, Tally> tallies;  // byte order of the label, the order of equal counts
  for (const InsightReviewRow& row : rows) {
    if (!is_rated(row.rating)) continue;  // a theme's figures are of rated reviews
    for (std::string& tag : tags_of(row.bables_json)) {
      // tags_of made this list for the loop alone, so the tag can be moved into the key. A new
      // label starts from a zero tally; labels that differ only in case stay separate.
      Tally& tally = tallies[std::move(tag)];
      ++tally.count;
      tally.rating_sum += row.rating;
    }
  }
  std::vector<TagTheme> themes;
  for (const auto& [label, tally] : tallies) {
    // An entry exists only once it has been counted, so count is at least 1 and the division needs
    // no check. Ratings 5, 5 and 4 give 14 / 3, rounded to 4.67.
    const double average = static_cast<double>(tally.rating_sum) / static_cast<double>(tally.count);
    themes.push_back({.label = label, .count = tally.count, .avg_rating = round_to_two_decimals(average)});
  }
  // The map yields labels in byte order and a stable sort keeps that order among equal counts;
  // otherwise ties could decide differently which tags fall past the limit.
  std::ranges::stable_sort(themes, std::ranges::greater{}, &TagTheme::count);
  TagThemes split;
  for (TagTheme& theme : themes) {
    // The rounded average decides: 1199 stars over 300 occurrences are 3.9967, become 4.0 and go
    // to the positive list.
    auto& list = theme.avg_rating >= 4.0 ? split.positive : split.negative;
    // Themes arrive by falling count, so a full list drops only tags no more frequent than those
    // it holds. The loop goes on because the other list may still have room.
    if (list.size() < themes_per_list) list.push_back(std::move(theme));
  }
  return split;
}

SizeFitSummary compute_size_fit(std::span<const InsightReviewRow> rows) {
  std::map<std::int64_t, SizeFitRow> products;
  std::int64_t with_verdict = 0;
  for (const InsightReviewRow& row : rows) {
    const std::string verdict = text::trimmed_lower_case(row.matching_size.value_or(""));
    // The member pointer picks the counter once, so the steps below are the same for the three
    // verdicts. An absent or unknown verdict leaves it null, and that review then counts only in
    // the total.
    std::int64_t SizeFitRow::*slot = verdict == "ok"        ? &SizeFitRow::ok
                                     : verdict == "smaller" ? &SizeFitRow::smaller
                                     : verdict == "bigger"  ? &SizeFitRow::bigger
                                                            : nullptr;
    if (!slot) continue;
    ++with_verdict;
    SizeFitRow& product = products[row.nm_id];
    product.nm_id = row.nm_id;
    if (product.product_name.empty() && row.product_name) product.product_name = *row.product_name;
    // One verdict counter and with_size rise together, which keeps with_size equal to ok + smaller
    // + bigger.
    ++(product.*slot);
    ++product.with_size;
  }
  SizeFitSummary summary{.coverage_pct = share_pct(with_verdict, static_cast<std::int64_t>(rows.size()))};
  summary.available = summary.coverage_pct >= size_fit_coverage_pct;
  // The rows are filled in even when available is false. The map hands them over by nm_id, the
  // order the stable sort below keeps for equal with_size.
  for (auto& [nm_id, product] : products) summary.skus.push_back(std::move(product));
  std::ranges::stable_sort(summary.skus, std::ranges::greater{}, &SizeFitRow::with_size);
  return summary;
}

std::vector<std::string> parse_photo_urls(const std::optional<std::string>& photo_links_json) {
  if (!photo_links_json || photo_links_json->empty()) return {};
  // Read as a free JSON value rather than a list of one type, so an odd element costs only itself
  // and the other photos are kept.
  auto photos = json::read<json::Value>(*photo_links_json, json::Use::stored_data);
  if (!photos) return {};
  const auto* list = photos->get_if<json::Value::Array>();
  if (!list) return {};
  std::vector<std::string> urls;
  for (const json::Value& photo : *list) {
    if (auto url = photo_url(photo)) urls.push_back(std::move(*url));
  }
  return urls;
}

ReviewPhotos collect_photo_samples(std::span<const InsightReviewRow> rows) {
  ReviewPhotos photos;
  for (const InsightReviewRow& row : rows) {
    std::vector<std::string> urls = parse_photo_urls(row.photo_links_json);
    if (urls.empty()) continue;
    ++photos.count;
    for (std::string& url : urls) {
      // Leaves only the URL loop: the walk over the reviews goes on, so count covers all rows even
      // when the sample is full.
      if (photos.sample_urls.size() == photo_samples) break;
      photos.sample_urls.push_back(std::move(url));
    }
  }
  return photos;
}

ReputationInsights build_reputation_insights(std::span<const InsightReviewRow> rows) {
  ReputationInsights insights{.total_reviews = static_cast<std::int64_t>(rows.size())};
  for (const InsightReviewRow& row : rows) {
    // One review can raise all three counters, so their sum is not a number of reviews.
    if (is_rated(row.rating) && row.rating < 4) ++insights.attention.low_rating_count;
    if (is_rejected_or_returned(row.order_status)) ++insights.attention.rejected_returned_count;
    if (!is_empty_cons(row.cons)) ++insights.attention.cons_count;
  }
  TagThemes tags = group_tag_themes(rows);
  insights.themes_positive = std::move(tags.positive);
  insights.themes_negative = std::move(tags.negative);
  insights.attention.clusters = cluster_review_themes(rows);
  insights.size_fit = compute_size_fit(rows);
  insights.photos = collect_photo_samples(rows);
  return insights;
}

std::expected<ReputationInsights, std::string> get_reputation_insights(std::string date_from, std::string date_to,
                                                                       app::AppState& state) {
  auto rows = db::with_error_text(get_reviews_for_insights(*state.db, seller_id, date_from, date_to),
                                  "get_reviews_for_insights failed: ");
  // Only a failed read ends here. A period without reviews goes on and gives a total of 0, a
  // coverage of 0.0 and available false.
  if (!rows) return std::unexpected(std::move(rows.error()));
  return build_reputation_insights(*rows);
}

}  // namespace quillon::reputation
