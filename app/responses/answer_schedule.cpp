/*
 * Reads the active clock once and keeps two texts from it, now and now plus the delay; queue rows
 * are then filled from that pair, so the rows of one run share their creation and due times.
 */
#include "app/responses/answer_schedule.h"

#include <chrono>

#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::responses {

ResponseQueueRow AnswerSchedule::entry(std::string_view review_id, std::int64_t rule_id, std::int64_t template_id,
                                       std::string_view rendered_text, std::int64_t seller_id) const {
  return ResponseQueueRow{
      .id = 0,
      .review_id = std::string(review_id),
      .rule_id = rule_id,
      .template_id = template_id,
      .rendered_text = std::string(rendered_text),
      .scheduled_at = scheduled_at,
      .status = "pending",
      .sent_at = std::nullopt,
      .error = std::nullopt,
      .seller_id = seller_id,
      .created_at = stamp,
  };
}

AnswerSchedule answer_schedule(std::int32_t delay_minutes) {
  const time::UtcInstant now = time::active_clock().now().utc;
  // Read at 10:00 UTC with a delay of 30, the pair is 10:00 and 10:30.
  return AnswerSchedule{time::format_rfc3339_utc_offset(now),
                        time::format_rfc3339_utc_offset(now + std::chrono::minutes{delay_minutes})};
}

}  // namespace quillon::responses
