#pragma once
// The decisions about freshly synchronised reviews, called through its slot by the reputation
// synchronisation for every stored page. For each unanswered review not yet in the answer queue the
// first matching rule decides: "auto_send" (while automatic sending is on) renders a template of
// its group into a pending queue entry due after the configured delay; "suggest" records a
// suggested answer; "complain" and "manual" record the case; "ignore" only counts. Every decision
// goes to the audit log once, so that a later page holding the same review counts it as already
// processed.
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
#include "app/reputation/unanswered_reviews_stored.h"

namespace quillon::responses {

reputation::ResponseQueueStats build_response_queue(db::Database& database,
                                                    std::span<const reputation::WbReviewRow> reviews,
                                                    std::int64_t seller_id);

// Puts `build_response_queue` into the reputation run's slot (app/reputation/unanswered_reviews_stored.h);
// the application calls it once at its start, before any run.
void fill_unanswered_reviews_slot();

}  // namespace quillon::responses
