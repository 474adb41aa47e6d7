#pragma once
// The generated seller's notifications: those the charges raised (seller_charges.h) and those the
// reputation synchronisation raises for a review rated 1 or 2 left unanswered, built by the
// application's own builder; the newest as many as the shape asks, those older than a month read
// and some of them dismissed, as a seller leaves a feed.

#include <expected>
#include <vector>

#include "app/db/notifications.h"
#include "bench/support/seller_feedback.h"
#include "bench/support/seller_fill.h"
#include "core/sqlite/error.h"

namespace quillon::bench {

std::expected<void, sqlite::Error> write_notifications(SellerFill& fill, std::vector<db::NewNotification> raised,
                                                       const UnansweredReviews& reviews);

}  // namespace quillon::bench
