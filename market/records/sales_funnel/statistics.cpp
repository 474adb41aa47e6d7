/*
 * Holds the key tables for one product's funnel figures and formats the period bounds that go into
 * a request. The statistics record contains a selected period, perhaps a past one and perhaps a
 * comparison. Both periods share one table, and the periods and the comparison share the smaller
 * records for conversions, club figures and time to ready. A change to one of those small tables
 * therefore takes effect in several places of the answer.
 */
#include "market/records/sales_funnel/statistics.h"

#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

// One table serves both directions: the `period` of each statistics block is read through it, and
// request periods are written with the same two keys.
const json::RecordTable& WBPeriodDates::json_table() {
  static const json::RecordTable table{"WBPeriodDates", {
      field<&WBPeriodDates::start>("start"),
      field<&WBPeriodDates::end>("end"),
  }};
  return table;
}

// The days are formatted in the order given and are not compared, so the caller must pass the
// earlier one first. For 1 and 7 March 2024 the record holds "2024-03-01" and "2024-03-07".
WBPeriodDates wb_period_dates(time::CalendarDay start, time::CalendarDay end) {
  return {time::format_day(start), time::format_day(end)};
}

// Required wherever it appears: both the period table and the comparison table list `conversions`
// without a presence mark.
const json::RecordTable& WBConversionsV3::json_table() {
  static const json::RecordTable table{"WBConversionsV3", {
      field<&WBConversionsV3::addToCartPercent>("addToCartPercent"),
      field<&WBConversionsV3::cartToOrderPercent>("cartToOrderPercent"),
      field<&WBConversionsV3::buyoutPercent>("buyoutPercent"),
  }};
  return table;
}

// Used for `wbClub` of a period and for `wbClubDynamic` of a comparison. The block as a whole may
// be absent from either, but once it is given all nine keys are required.
const json::RecordTable& WBClub::json_table() {
  static const json::RecordTable table{"WBClub", {
      field<&WBClub::orderCount>("orderCount"),
      field<&WBClub::orderSum>("orderSum"),
      field<&WBClub::buyoutSum>("buyoutSum"),
      field<&WBClub::buyoutCount>("buyoutCount"),
      field<&WBClub::cancelSum>("cancelSum"),
      field<&WBClub::cancelCount>("cancelCount"),
      field<&WBClub::avgPrice>("avgPrice"),
      field<&WBClub::buyoutPercent>("buyoutPercent"),
      field<&WBClub::avgOrderCountPerDay>("avgOrderCountPerDay"),
  }};
  return table;
}

// The three parts are kept as they come and are not added up or normalised: 1 day, 2 hours and 30
// minutes stay 1, 2 and 30.
const json::RecordTable& WBTimeToReady::json_table() {
  static const json::RecordTable table{"WBTimeToReady", {
      field<&WBTimeToReady::days>("days"),
      field<&WBTimeToReady::hours>("hours"),
      field<&WBTimeToReady::mins>("mins"),
  }};
  return table;
}

// The three optional entries stay none when missing, so a product without club figures is not
// mistaken for one whose club figures are all zero. The other entries are required, in the past
// period just as in the selected one.
const json::RecordTable& WBSalesFunnelPeriodStats::json_table() {
  using Stats = WBSalesFunnelPeriodStats;
  static const json::RecordTable table{"WBSalesFunnelPeriodStats", {
      field<&Stats::period>("period"),
      field<&Stats::openCount>("openCount"),
      field<&Stats::cartCount>("cartCount"),
      field<&Stats::orderCount>("orderCount"),
      field<&Stats::orderSum>("orderSum"),
      field<&Stats::buyoutCount>("buyoutCount"),
      field<&Stats::buyoutSum>("buyoutSum"),
      field<&Stats::cancelCount>("cancelCount"),
      field<&Stats::cancelSum>("cancelSum"),
      field<&Stats::avgPrice>("avgPrice"),
      field<&Stats::avgOrdersCountPerDay>("avgOrdersCountPerDay"),
      field<&Stats::shareOrderPercent>("shareOrderPercent"),
      field<&Stats::addToWishlist>("addToWishlist"),
      field<&Stats::timeToReady>("timeToReady", optional),
      field<&Stats::localizationPercent>("localizationPercent", optional),
      field<&Stats::wbClub>("wbClub", optional),
      field<&Stats::conversions>("conversions"),
  }};
  return table;
}

// The same three figures are optional here as in the period table, so a figure that may be missing
// from a period may also lack its dynamic. The keys carry the suffix "Dynamic" except
// `conversions`, which has the same key and the same record type as in a period.
const json::RecordTable& WBSalesFunnelComparison::json_table() {
  using Comparison = WBSalesFunnelComparison;
  static const json::RecordTable table{"WBSalesFunnelComparison", {
      field<&Comparison::openCountDynamic>("openCountDynamic"),
      field<&Comparison::cartCountDynamic>("cartCountDynamic"),
      field<&Comparison::orderCountDynamic>("orderCountDynamic"),
      field<&Comparison::orderSumDynamic>("orderSumDynamic"),
      field<&Comparison::buyoutCountDynamic>("buyoutCountDynamic"),
      field<&Comparison::buyoutSumDynamic>("buyoutSumDynamic"),
      field<&Comparison::cancelCountDynamic>("cancelCountDynamic"),
      field<&Comparison::cancelSumDynamic>("cancelSumDynamic"),
      field<&Comparison::avgOrdersCountPerDayDynamic>("avgOrdersCountPerDayDynamic"),
      field<&Comparison::avgPriceDynamic>("avgPriceDynamic"),
      field<&Comparison::shareOrderPercentDynamic>("shareOrderPercentDynamic"),
      field<&Comparison::addToWishlistDynamic>("addToWishlistDynamic"),
      field<&Comparison::timeToReadyDynamic>("timeToReadyDynamic", optional),
      field<&Comparison::localizationPercentDynamic>("localizationPercentDynamic", optional),
      field<&Comparison::wbClubDynamic>("wbClubDynamic", optional),
      field<&Comparison::conversions>("conversions"),
  }};
  return table;
}

// Only `selected` is required. `past` and `comparison` are separate optionals, and nothing here
// links them, so test each on its own before use.
const json::RecordTable& WBSalesFunnelStatistics::json_table() {
  static const json::RecordTable table{"WBSalesFunnelStatistics", {
      field<&WBSalesFunnelStatistics::selected>("selected"),
      field<&WBSalesFunnelStatistics::past>("past", optional),
      field<&WBSalesFunnelStatistics::comparison>("comparison", optional),
  }};
  return table;
}

}  // namespace quillon::market
