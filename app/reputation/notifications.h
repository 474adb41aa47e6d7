#pragma once
// The alert a freshly stored unanswered review raises when it is rated 1 or 2 stars: kind, severity,
// title, body, in-app link and metadata. Inserting it (once per review: the feed's unique source key
// ignores a repeat) and counting it is the caller's.
//
// The link percent-encodes the review id's bytes outside A–Z a–z 0–9 "-" "." "_" "~", so that an id
// cannot add parts to the route; the source id and the metadata keep it as it is.

#include <optional>
#include <string_view>

#include "app/db/notifications.h"
#include "app/db/reputation_rows.h"

namespace quillon::reputation {

// None for every rating but 1 and 2. `created_at` is the run's sync time.
std::optional<db::NewNotification> build_review_notification(const db::WbReviewRow& review,
                                                             std::string_view created_at);

}  // namespace quillon::reputation
