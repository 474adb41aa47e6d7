#pragma once
// The alert a freshly stored unanswered review raises when it is rated 1 or 2 stars: kind, severity,
// title, body, in-app link and metadata. Inserting it (once per review: the feed's unique source key
// ignores a repeat) and counting it is the caller's.
//
// The link is review_details_route; the source id and the metadata keep the id as it is.

#include <optional>
#include <string>
#include <string_view>

#include "app/db/notifications.h"
#include "app/reputation/store/reputation_rows.h"

namespace quillon::reputation {

// The address at which the monitoring page opens one review's details, for every notification about
// a review: "/monitoring?tab=reputation&review=" and the id with its bytes outside A–Z a–z 0–9 "-"
// "." "_" "~" percent-encoded, so that an id cannot add parts to the address.
std::string review_details_route(std::string_view review_id);

// None for every rating but 1 and 2. `created_at` is the run's sync time.
std::optional<db::NewNotification> build_review_notification(const WbReviewRow& review, std::string_view created_at);

}  // namespace quillon::reputation
