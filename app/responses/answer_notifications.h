#pragma once
// The notifications of the answer sender, one per queue entry in its life (its source is the entry,
// its link the review's details) and one daily-limit notification per seller and UTC day (its source
// holds the day): the store ignores a repeated source.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/db/notifications.h"
#include "app/responses/store/records.h"

namespace quillon::responses {

// "response_sent", "info": the title with the review id cut to 16 characters, the body with the
// answer cut to 100.
db::NewNotification build_answer_sent_notification(const ResponseQueueRow& entry, std::string_view now);

// "response_failed", "critical": the title with the review id cut to 16 characters, the body with the
// id cut to 24 and the error to 200; the metadata carries both whole.
db::NewNotification build_answer_failed_notification(const ResponseQueueRow& entry, std::string_view error,
                                                     std::string_view now);

// "response_unconfirmed", "warning": a post whose process ended before its outcome was stored; the
// title with the review id cut to 16 characters, the body with it cut to 24.
db::NewNotification build_answer_unconfirmed_notification(const ResponseQueueRow& entry, std::string_view now);

// "daily_cap_reached", "warning", source "daily_cap:" and today.
db::NewNotification build_daily_cap_notification(std::string_view today, std::int32_t cap, std::int64_t seller_id,
                                                  std::string_view now);

}  // namespace quillon::responses
