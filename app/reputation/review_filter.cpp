/*
 * Describes the review filter's fields for JSON, joining the inherited conditions and the filter's
 * own paging fields in one table.
 */
#include "app/reputation/review_filter.h"

#include "core/json/record.h"

namespace quillon::reputation {

const json::RecordTable& ReviewFilter::json_table() {
  using namespace json::fields;
  using Conditions = ReviewConditions;
  // A pointer to an inherited member has the base class in its type, so ReviewFilter is named
  // explicitly for the conditions. The array form reads values by position, so the order of these
  // entries is part of the format.
  static const json::RecordTable table{"ReviewFilter", {
      field<&Conditions::date_from, ReviewFilter>("date_from", optional),
      field<&Conditions::date_to, ReviewFilter>("date_to", optional),
      field<&Conditions::rating, ReviewFilter>("rating", optional),
      field<&Conditions::is_answered, ReviewFilter>("is_answered", optional),
      field<&Conditions::nm_id, ReviewFilter>("nm_id", optional),
      field<&Conditions::search_text, ReviewFilter>("search_text", optional),
      field<&ReviewFilter::limit>("limit", optional),
      field<&ReviewFilter::offset>("offset", optional),
      field<&Conditions::rating_max, ReviewFilter>("rating_max", optional),
      field<&Conditions::has_photo, ReviewFilter>("has_photo", defaulted_or_null),
      field<&ReviewFilter::after>("after", defaulted_or_null),
  }};
  return table;
}

}  // namespace quillon::reputation
