/*
 * Gives today's live view its JSON form and its copies. Each record offers a field table pairing
 * keys with members, and the table of the whole answer takes in the hour buckets, forecast,
 * advertising figures and data quality as nested records. The entries set the order of the output,
 * so moving or renaming one changes what a reader receives.
 */
#include "app/realtime/realtime_json.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::realtime {

const json::RecordTable& HourBucket::json_table() {
  using namespace json::fields;
  // Built on the first call and shared afterwards; a function-local static is initialised once
  // even when threads race for it, so the returned reference stays valid.
  static const json::RecordTable table{"HourlyOrdersPoint", {
      field<&HourBucket::hour>("hour"),
      field<&HourBucket::orders>("orders"),
      field<&HourBucket::value_rub>("value_rub"),
  }};
  return table;
}

const json::RecordTable& DataQuality::json_table() {
  using namespace json::fields;
  // The key order is the table's, not the struct's: here the count comes before the warning.
  static const json::RecordTable table{"RealtimeDataQuality", {
      field<&DataQuality::skus_with_low_history>("skus_with_low_history"),
      field<&DataQuality::warning>("warning", optional),
      field<&DataQuality::cache_age_seconds>("cache_age_seconds"),
  }};
  return table;
}

const json::RecordTable& RealtimeForecast::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RealtimeForecast", {
      field<&RealtimeForecast::orders_eod>("orders_eod"),
      field<&RealtimeForecast::value_eod_rub>("value_eod_rub"),
      field<&RealtimeForecast::profit_eod_rub>("profit_eod_rub"),
      field<&RealtimeForecast::confidence_pct>("confidence_pct"),
      field<&RealtimeForecast::vs_typical_pct>("vs_typical_pct"),
      field<&RealtimeForecast::day_rank>("day_rank"),
  }};
  return table;
}

const json::RecordTable& AdToday::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"AdToday", {
      field<&AdToday::spend_rub>("spend_rub"),
      field<&AdToday::drr_pct>("drr_pct"),
      field<&AdToday::views>("views"),
      field<&AdToday::clicks>("clicks"),
      field<&AdToday::ctr_pct>("ctr_pct"),
      field<&AdToday::cpc_rub>("cpc_rub"),
      field<&AdToday::campaigns>("campaigns"),
  }};
  return table;
}

const json::RecordTable& RealtimeToday::json_table() {
  using namespace json::fields;
  // The four members marked optional are the ones held in std::optional. Yesterday's buckets are a
  // plain vector, so a day without orders gives an empty list, not null.
  static const json::RecordTable table{"RealtimeToday", {
      field<&RealtimeToday::fetched_at>("fetched_at"),
      field<&RealtimeToday::orders_today>("orders_today"),
      field<&RealtimeToday::orders_value_rub>("orders_value_rub"),
      field<&RealtimeToday::cancelled_today>("cancelled_today"),
      field<&RealtimeToday::predicted_buyouts_rub>("predicted_buyouts_rub"),
      field<&RealtimeToday::predicted_profit_rub>("predicted_profit_rub"),
      field<&RealtimeToday::vs_last_week_pct>("vs_last_week_pct", optional),
      field<&RealtimeToday::by_hour>("by_hour"),
      field<&RealtimeToday::baseline_by_hour>("baseline_by_hour"),
      field<&RealtimeToday::yesterday_by_hour>("yesterday_by_hour"),
      field<&RealtimeToday::baseline_days>("baseline_days"),
      field<&RealtimeToday::tempo_pct>("tempo_pct", optional),
      field<&RealtimeToday::forecast>("forecast", optional),
      field<&RealtimeToday::ad_today>("ad_today", optional),
      field<&RealtimeToday::by_sku_top>("by_sku_top"),
      field<&RealtimeToday::data_quality>("data_quality"),
  }};
  return table;
}

// A failed write would come out as an empty text, which is not valid JSON, so a member added later
// must be of a kind that cannot fail.
std::string serialize_realtime_today(const RealtimeToday& today) {
  // Only a file-system path can fail a write, and the result holds none.
  return json::write(today).value_or(std::string());
}

// Copying member by member duplicates the strings and bucket vectors, so changing the returned
// value leaves the source as it was.
RealtimeToday clone_realtime_today(const RealtimeToday& today) {
  RealtimeToday copy = today;
  copy.by_sku_top = clone_sku_top_rows(today.by_sku_top);
  return copy;
}

std::vector<SkuTop> clone_sku_top_rows(const std::vector<SkuTop>& rows) { return rows; }

}  // namespace quillon::realtime
