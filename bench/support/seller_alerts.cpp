/*
 * Merges the notifications already raised with those built from unanswered reviews, keeps the
 * newest and writes them in one insert. The order of steps matters: the times are brought to one
 * form, then sorted, then cut to the number asked for, and only the rows kept are marked read or
 * dismissed.
 */
#include "bench/support/seller_alerts.h"

#include <algorithm>

#include "app/reputation/notifications.h"
#include "bench/support/table_insert.h"

namespace quillon::bench {
namespace {

// "…Z" as the feed writes a time: "…+00:00".
std::string with_offset(std::string stamp) {
  if (stamp.ends_with('Z')) stamp.replace(stamp.size() - 1, 1, "+00:00");
  return stamp;
}

}  // namespace

std::expected<void, sqlite::Error> write_notifications(SellerFill& fill, std::vector<db::NewNotification> raised,
                                                       const UnansweredReviews& reviews) {
  for (const reputation::WbReviewRow& review : reviews) {
    if (auto alert = reputation::build_review_notification(review, review.created_date)) raised.push_back(std::move(*alert));
  }
  // The sort and the month check compare times as text, so the stamps need the same ending first.
  for (db::NewNotification& notification : raised) notification.created_at = with_offset(notification.created_at);
  std::ranges::sort(raised, std::ranges::greater{}, &db::NewNotification::created_at);
  // The sort put the newest first, so the cut drops the oldest.
  if (raised.size() > fill.shape.notifications) raised.resize(fill.shape.notifications);
  // With 365 days this takes index 334, thirty days before the last. The size check keeps the
  // unsigned subtraction from wrapping round on a short span.
  const std::string month_ago = fill.days.size() > 30 ? fill.days[fill.days.size() - 31] : "";
  TableInsert insert(fill.connection, "notifications",
                     "type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
                     "read_at, dismissed_at, seller_id");
  for (db::NewNotification& notification : raised) {
    if (notification.created_at < month_ago) {
      notification.read_at = notification.created_at;
      if (fill.share() < 0.3) notification.dismissed_at = notification.created_at;
    }
    // The values must stay in the order of the column list given to the insert.
    insert.add({notification.type, notification.severity, notification.source_table, notification.source_id,
                notification.title, notification.body, notification.action_url, notification.metadata_json,
                notification.created_at, notification.read_at, notification.dismissed_at, notification.seller_id});
  }
  return insert.finish();
}

}  // namespace quillon::bench
