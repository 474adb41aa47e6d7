#pragma once
// The decisions about freshly synchronised reviews, called by the reputation synchronisation for
// every stored page. For each unanswered review not yet in the answer queue the first matching rule
// decides: "auto_send" (while automatic sending is on) renders a template of its group into a
// pending queue entry due after the configured delay; "suggest" records a suggested answer;
// "complain" and "manual" record the case; "ignore" only counts. Every decision goes to the audit log
// once, so that a later page holding the same review counts it as already processed.
//
// It never fails: every problem is a warning line and costs at most that one review. Rules, settings,
// groups and templates are read once per call; the call's queue entries and audit rows share one
// clock reading. Each storage step takes the `Database` lock for itself alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/reputation/store/reputation_rows.h"
#include "core/json/fwd.h"

namespace quillon::responses {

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

ResponseQueueStats build_response_queue(db::Database& database, std::span<const db::WbReviewRow> reviews,
                                        std::int64_t seller_id);

}  // namespace quillon::responses
