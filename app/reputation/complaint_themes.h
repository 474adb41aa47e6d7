#pragma once
// The complaint themes of review texts, shared by the review insights and the product health: the
// four themes with their keywords, the two review predicates, and the clustering of reviews by theme.
// Texts are compared in the trimmed lower-case form of core/text; everything here is pure.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/reputation/store/reputation_rows.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

// One complaint cluster: the theme ("size", "quality", "mismatch", "delivery") with its label and
// icon, the reviews that matched it, up to three distinct quotes, and whether a refused or returned
// order was among them.
struct ReviewTheme {
  std::string key;
  std::string label;
  std::string icon;
  std::int64_t count = 0;
  std::vector<std::string> sample_quotes;
  bool linked_to_returns = false;

  bool operator==(const ReviewTheme&) const = default;
  static const json::RecordTable& json_table();
};

// True when the drawbacks say nothing real: shorter than 3 bytes once normalised (a single Cyrillic
// letter is 2), or one of the no-drawbacks phrases ("нет", "—", "n/a", "всё хорошо", ...) whole.
bool is_empty_cons(const std::optional<std::string>& cons);

// True when the order status reads "rejected" or "returned" in any case, blanks around it allowed.
bool is_rejected_or_returned(const std::optional<std::string>& order_status);

// The clusters of the reviews that take part (rated below 4, or with a refused or returned order, or
// with real drawbacks), each theme counted at most once per review, matched by its keywords anywhere
// in the drawbacks and text; quotes come from the reviews in `rows` order, cut to 120 characters and
// "…". Themes no review matched are left out; the rest come most matched first, ties in theme order.
std::vector<ReviewTheme> cluster_review_themes(std::span<const InsightReviewRow> rows);

// The same clustering fed one review at a time, in the order of `rows` above.
class ThemeClusters {
 public:
  ThemeClusters();
  void add(const InsightReviewRow& row);
  std::vector<ReviewTheme> result() &&;

 private:
  std::vector<ReviewTheme> clusters_;
};

}  // namespace quillon::reputation
