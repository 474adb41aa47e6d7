#pragma once
// The seam between the reputation run and the answer queue: a store step hands every list of
// unanswered reviews it stored to the slot below, once, and sums the counters the slot returns into
// its result's `response_engine` (their warnings go to the run's own). The responses feature fills
// the slot at the application's start (responses::fill_unanswered_reviews_slot); an empty slot
// queues nothing and counts nothing.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/reputation/store/reputation_rows.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

struct ResponseQueueStats {
  std::uint64_t reviews_seen = 0;  // unanswered reviews of the batch
  std::uint64_t skipped_already_processed = 0;
  std::uint64_t queued_for_auto_send = 0;
  std::uint64_t suggested = 0;
  std::uint64_t complained = 0;
  std::uint64_t manual = 0;  // fallbacks included
  std::uint64_t ignored = 0;
  std::uint64_t render_failures = 0;
  std::vector<std::string> warnings;  // in the order met

  bool operator==(const ResponseQueueStats&) const = default;
  static const json::RecordTable& json_table();
};

using UnansweredReviewsStored =
    std::function<ResponseQueueStats(db::Database&, std::span<const WbReviewRow>, std::int64_t seller_id)>;

// The process's slot; tests may put their own in place for a while.
UnansweredReviewsStored& unanswered_reviews_stored();

}  // namespace quillon::reputation
