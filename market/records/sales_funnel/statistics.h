#pragma once
// The funnel statistics of one product in the sales-funnel answer (the value of its "statistic"
// key): the selected period, the past period it is compared with, and the comparison as dynamics.
// Read once from the answer and turned into analytics rows; only `WBPeriodDates` is ever written,
// in the request body.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "core/time/calendar_day.h"

namespace quillon::market {

// The bounds of a period: texts as received (never checked as dates); "%Y-%m-%d" in requests.
struct WBPeriodDates {
  std::string start;
  std::string end;

  static const json::RecordTable& json_table();
};

WBPeriodDates wb_period_dates(time::CalendarDay start, time::CalendarDay end);

struct WBConversionsV3 {
  double addToCartPercent = 0;
  double cartToOrderPercent = 0;
  double buyoutPercent = 0;

  static const json::RecordTable& json_table();
};

// The WB Club figures. Sums come before counts for buyouts and cancellations, and the last key is
// "avgOrderCountPerDay", singular, unlike the period record's "avgOrdersCountPerDay".
struct WBClub {
  std::int64_t orderCount = 0;
  double orderSum = 0;
  double buyoutSum = 0;
  std::int64_t buyoutCount = 0;
  double cancelSum = 0;
  std::int64_t cancelCount = 0;
  double avgPrice = 0;
  double buyoutPercent = 0;
  double avgOrderCountPerDay = 0;

  static const json::RecordTable& json_table();
};

struct WBTimeToReady {
  std::int64_t days = 0;
  std::int64_t hours = 0;
  std::int64_t mins = 0;

  static const json::RecordTable& json_table();
};

struct WBSalesFunnelPeriodStats {
  WBPeriodDates period;
  std::int64_t openCount = 0;
  std::int64_t cartCount = 0;
  std::int64_t orderCount = 0;
  double orderSum = 0;
  std::int64_t buyoutCount = 0;
  double buyoutSum = 0;
  std::int64_t cancelCount = 0;
  double cancelSum = 0;
  double avgPrice = 0;
  double avgOrdersCountPerDay = 0;
  double shareOrderPercent = 0;
  std::int64_t addToWishlist = 0;
  std::optional<WBTimeToReady> timeToReady;
  std::optional<double> localizationPercent;
  std::optional<WBClub> wbClub;
  WBConversionsV3 conversions;

  static const json::RecordTable& json_table();
};

// Every dynamic is a real, also where the figure it compares is a count. avgOrdersCountPerDayDynamic
// comes before avgPriceDynamic, the reverse of the period record.
struct WBSalesFunnelComparison {
  double openCountDynamic = 0;
  double cartCountDynamic = 0;
  double orderCountDynamic = 0;
  double orderSumDynamic = 0;
  double buyoutCountDynamic = 0;
  double buyoutSumDynamic = 0;
  double cancelCountDynamic = 0;
  double cancelSumDynamic = 0;
  double avgOrdersCountPerDayDynamic = 0;
  double avgPriceDynamic = 0;
  double shareOrderPercentDynamic = 0;
  double addToWishlistDynamic = 0;
  std::optional<WBTimeToReady> timeToReadyDynamic;
  std::optional<double> localizationPercentDynamic;
  std::optional<WBClub> wbClubDynamic;
  WBConversionsV3 conversions;

  static const json::RecordTable& json_table();
};

// The answer may leave out the past period and the comparison: none, then, and no figures of theirs.
struct WBSalesFunnelStatistics {
  WBSalesFunnelPeriodStats selected;
  std::optional<WBSalesFunnelPeriodStats> past;
  std::optional<WBSalesFunnelComparison> comparison;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::market
