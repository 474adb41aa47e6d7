#pragma once
// The one clock reading of a queue building or bulk run: the stamp of its entries and audit rows, and
// the time its entries fall due (the stamp plus the configured delay), both UTC stamps of one form so
// that the sender's ready list compares them as text.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/responses/store/records.h"

namespace quillon::responses {

struct AnswerSchedule {
  std::string stamp;
  std::string scheduled_at;

  // A pending entry of this run.
  ResponseQueueRow entry(std::string_view review_id, std::int64_t rule_id, std::int64_t template_id,
                         std::string_view rendered_text, std::int64_t seller_id) const;
};

// Now, from the active clock, and now plus `delay_minutes` (negative delays move it back).
AnswerSchedule answer_schedule(std::int32_t delay_minutes);

}  // namespace quillon::responses
