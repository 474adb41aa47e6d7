#pragma once
// The kinds of answers the raw store keeps, and the values a synchronisation puts them under: the
// kind is the `endpoint` column, with an API version and a parameter text built one fixed way. The
// key is a hash of kind, parameter text and body, so the same request must give the same bytes each
// time: parameter texts are compact with days as "%Y-%m-%d", and a body is the record writer's
// compact array of the kind's record type (declared key order, maps by key, shortest floats),
// never the answer's text as received.
//
// The eleven kinds that materialisation reads back are typed constants below; `raw_kind_names`
// lists every kind the store holds, those eleven first.
//
// The synchronisation's steps (app/sync) and the compliance pass (app/compliance/store_steps.cpp)
// write the answers under these values; materialisation (app/raw) reads them back.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/time/calendar_day.h"
#include "market/wb/sync/raw_params.h"
#include "vault/raw_store/raw_index_entry.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::app {

// The parameter text builders, by what a request names.
using DayParams = std::string(time::CalendarDay);
using RangeParams = std::string(time::CalendarDay, time::CalendarDay);
using PeriodParams = std::string(std::string_view, std::string_view);
using SuppliesPageParams = std::string(std::string_view, std::string_view, std::span<const std::int32_t>, std::int32_t,
                                       std::int32_t);
using NoParams = std::string();

// {"date_from":"<from>","date_to":"<to>"} with the texts as fetched (instants or days), JSON-escaped.
std::string period_params_json(std::string_view from, std::string_view to);
// {}
std::string no_params_json();

template <class Params>
struct RawKind {
  std::string_view kind;
  std::string_view api_version;
  Params* params;
  std::string_view body_record;    // the record type of the body's array
  std::string_view rebuilt_class;  // the table class materialisation rebuilds from it
};

inline constexpr RawKind<RangeParams> wb_financial{"wb_financial", "v1", &market::range_params_json,
                                                   "WBDetailReportItem", "financial_reports"};
inline constexpr RawKind<DayParams> wb_orders{"wb_orders", "v1", &market::orders_geo_params_json, "WBOrdersItem",
                                              "orders_geo"};
inline constexpr RawKind<RangeParams> wb_campaigns{"wb_campaigns", "v3", &market::range_params_json, "CampaignStat",
                                                   "campaign_stats"};
// The "date" parameter is the day materialisation hands to the row mapper.
inline constexpr RawKind<DayParams> wb_analytics{"wb_analytics", "v2", &market::day_params_json, "AnalyticsData",
                                                 "analytics"};
inline constexpr RawKind<DayParams> wb_stocks{"wb_stocks", "v3", &market::day_params_json, "StockProductData",
                                              "stocks_products"};
// The supply synchronisation asks for statuses 5 and 6 in pages of 1000.
inline constexpr RawKind<SuppliesPageParams> wb_supplies{"wb_supplies", "v1", &market::supplies_params_json, "WBSupply",
                                                         "supplies"};
// The compliance periods are instants (a day and "T00:00:00Z") for these three, days for labelling.
inline constexpr RawKind<PeriodParams> wb_penalties{"wb_penalties", "v1", &period_params_json, "WBMeasurementPenalty",
                                                    "wb_penalties"};
inline constexpr RawKind<PeriodParams> wb_warehouse_measurements{"wb_warehouse_measurements", "v1", &period_params_json,
                                                                 "WBWarehouseMeasurement", "wb_warehouse_measurements"};
inline constexpr RawKind<PeriodParams> wb_deductions{"wb_deductions", "v1", &period_params_json, "WBDeduction",
                                                     "wb_deductions"};
inline constexpr RawKind<PeriodParams> wb_goods_labeling{"wb_goods_labeling", "v1", &period_params_json,
                                                         "WBGoodsLabelingItem", "wb_goods_labeling"};
inline constexpr RawKind<NoParams> wb_antifraud_details{"wb_antifraud_details", "v1", &no_params_json,
                                                        "WBAntifraudOrder", "wb_antifraud_orders"};

inline constexpr std::int64_t raw_answer_seller = 1;
inline constexpr std::string_view raw_answer_content_type = "application/json";

struct RawKindName {
  std::string_view kind;           // for bank statements the prefix of the bank's kind
  std::string_view rebuilt_class;  // empty: never read back
  std::string_view content_type;
};

// The eleven read-back kinds in materialisation's class order, then the kinds only kept.
std::span<const RawKindName> raw_kind_names();

// Puts one answer of a read-back kind under its version, seller 1 and "application/json"; the
// caller holds the Database lock.
template <class Params>
std::expected<vault::RawIndexEntry, vault::VaultError> put_raw_answer(sqlite::Connection& connection,
                                                                      const std::filesystem::path& root,
                                                                      const RawKind<Params>& kind,
                                                                      std::string_view params_json,
                                                                      std::string_view body) {
  return vault::raw_store::put(connection, root, kind.kind, kind.api_version, params_json, raw_answer_seller, body,
                               raw_answer_content_type);
}

}  // namespace quillon::app
