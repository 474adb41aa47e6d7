#pragma once
// The notifications of the compliance charges: one per measurement penalty, deduction and
// goods-labelling fine, one per week of anti-fraud orders. The source id decides whether a later
// run announces a charge again (the notification store ignores a repeated source): it never does.
// The builders only build, from their arguments alone, and never fail.
//
// Severity: amounts from 500 are "critical", from 100 "warning", else "info"; an anti-fraud week
// from 100000 is "critical" with an estimated withholding of 30 %, from 50000 "warning". A value
// that is not a number is "info". Money in titles and bodies is rounded to whole roubles (halves to
// even); metadata is compact JSON with numbers in their shortest plain form and escaped texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/compliance/store/rows.h"
#include "app/db/notifications.h"

namespace quillon::compliance {

db::NewNotification build_penalty_notification(const WbPenaltyRow& row, std::string_view created_at);
db::NewNotification build_deduction_notification(const WbDeductionRow& row, std::string_view created_at);
db::NewNotification build_goods_labeling_notification(const WbGoodsLabelingRow& row, std::string_view created_at);
db::NewNotification build_antifraud_notification(const WbAntifraudOrderRow& first_row, double weekly_sum,
                                                 std::uint64_t orders_count, std::string_view created_at);

// The anti-fraud orders of one week (`date_from`, `date_to`), with their first row.
struct AntifraudWeekGroup {
  std::string date_from;
  std::string date_to;
  double weekly_sum = 0;
  std::uint64_t orders_count = 0;
  WbAntifraudOrderRow first_row;
};

// The walk over a step's week groups: each call yields the next group's notification, none after
// the last.
class AntifraudWeekWalk {
 public:
  AntifraudWeekWalk(std::span<const AntifraudWeekGroup> groups, std::string_view synced_at)
      : groups_(groups), synced_at_(synced_at) {}
  std::optional<db::NewNotification> next_antifraud_week_notification();

 private:
  std::span<const AntifraudWeekGroup> groups_;
  std::string_view synced_at_;
  std::size_t next_ = 0;
};

// A money amount or a percentage as shown to the merchant: whole, halves to even ("248" for 247.5).
std::string whole_number_text(double value);

}  // namespace quillon::compliance
