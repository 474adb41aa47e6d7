/*
 * Gives the result structs of a reputation run their JSON form, by pairing pointers to their
 * fields with key names. Each table is a function-local static: it is built on the first call,
 * which the language makes thread-safe, and later calls return a reference to the same object.
 */
#include "app/reputation/sync_result.h"

#include "core/json/record.h"

namespace quillon::reputation {

const json::RecordTable& ReputationPassStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ReputationPassStats", {
      field<&ReputationPassStats::fetched>("fetched"),
      field<&ReputationPassStats::inserted>("inserted"),
  }};
  return table;
}

const json::RecordTable& SellerRatingSnapshot::json_table() {
  using namespace json::fields;
  using S = SellerRatingSnapshot;
  // The keys marked optional are exactly the members declared std::optional; from_api is a plain
  // bool and is not marked.
  static const json::RecordTable table{"SellerRatingSnapshot", {
      field<&S::from_api>("from_api"),
      field<&S::valuation>("valuation", optional),
      field<&S::feedbacks_count>("feedbacks_count", optional),
      field<&S::avg_from_db>("avg_from_db", optional),
      field<&S::count_from_db>("count_from_db", optional),
  }};
  return table;
}

const json::RecordTable& ReputationSyncResult::json_table() {
  using namespace json::fields;
  using R = ReputationSyncResult;
  // A new member reaches the JSON only through an entry here; failed_requests and left_out have
  // none. The table behind response_engine is defined in unanswered_reviews_stored.cpp.
  static const json::RecordTable table{"ReputationSyncResult", {
      field<&R::reviews_unanswered>("reviews_unanswered"),
      field<&R::reviews_answered>("reviews_answered"),
      field<&R::questions_unanswered>("questions_unanswered"),
      field<&R::questions_answered>("questions_answered"),
      field<&R::rating_snapshot>("rating_snapshot"),
      field<&R::notifications_created>("notifications_created"),
      field<&R::notifications_critical_created>("notifications_critical_created"),
      field<&R::warnings>("warnings"),
      field<&R::elapsed_ms>("elapsed_ms"),
      field<&R::response_engine>("response_engine"),
  }};
  return table;
}

}  // namespace quillon::reputation
