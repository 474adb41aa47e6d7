/*
 * Keeps the process-wide callback slot for stored unanswered reviews and the JSON table of the
 * counters it returns.
 */
#include "app/reputation/unanswered_reviews_stored.h"

#include "core/json/record.h"

namespace quillon::reputation {

const json::RecordTable& ResponseQueueStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{
      "ResponseQueueStats",
      {
          field<&ResponseQueueStats::reviews_seen>("reviews_seen"),
          field<&ResponseQueueStats::skipped_already_processed>("skipped_already_processed"),
          field<&ResponseQueueStats::queued_for_auto_send>("queued_for_auto_send"),
          field<&ResponseQueueStats::suggested>("suggested"),
          field<&ResponseQueueStats::complained>("complained"),
          field<&ResponseQueueStats::manual>("manual"),
          field<&ResponseQueueStats::ignored>("ignored"),
          field<&ResponseQueueStats::render_failures>("render_failures"),
          field<&ResponseQueueStats::warnings>("warnings"),
      }};
  return table;
}

// Hands out a mutable reference, so assigning to it replaces the callback for every later caller.
UnansweredReviewsStored& unanswered_reviews_stored() {
  // Starts empty and is created on first use, so code that fills it does not depend on the
  // initialisation order of other globals.
  static UnansweredReviewsStored slot;
  return slot;
}

}  // namespace quillon::reputation
