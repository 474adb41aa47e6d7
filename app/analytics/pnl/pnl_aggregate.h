#pragma once
// What the profit-and-loss materialisation reads: the day × product aggregate of the main
// realization report (`report_type` 1) and its lookups, read a day at a time and probed per record.
//
// Every read runs on a connection whose lock the caller holds. A result row that does not convert
// is left out and reported as one "⚠️ [FinAgg] " line on standard error naming the query; a
// statement that cannot be prepared, bound or stepped ends the read with its database error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/analytics/reads/pnl_source_sums.h"
#include "app/analytics/reads/realtime_inputs.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// One product on one day of the main report. Sale rows are "Продажа", return rows "Возврат"; each
// sum is over the group's rows. Never serialised: the field table maps the query's columns.
struct PnlSourceRow {
  std::string op_date;
  std::int64_t nm_id = 0;
  std::string product_name;  // greatest `subject_name` of the sale rows; "" without any
  double sales_amount = 0;
  double returns_amount = 0;
  std::int64_t sales_qty = 0;
  std::int64_t returns_qty = 0;
  double ppvz_sales = 0;
  double ppvz_returns = 0;
  double logistics_direct = 0;   // "Логистика" rows to the customer for a sale
  double logistics_reverse = 0;  // every other "Логистика" row
  double rebill_logistic_total = 0;
  double acquiring_sales = 0;
  double acquiring_returns = 0;
  double storage_total = 0;
  double acceptance_total = 0;
  double penalty_total = 0;
  double compensation_total = 0;
  double deduction_total = 0;
  double commission_sales = 0;
  double commission_returns = 0;
  double ra_sales = 0;
  double ra_returns = 0;
  double vw_sales = 0;
  double vw_returns = 0;
  double vw_nds_sales = 0;
  double vw_nds_returns = 0;
  double reward_sales = 0;
  double reward_returns = 0;

  static const json::RecordTable& json_table();
};

// The lookups of one day, but for the cost history, which serves the whole run.
struct PnlLookups {
  std::unordered_map<std::string, double> storage_by_day;  // "Хранение" fees of any nm_id, 0 included
  CostPriceHistory cost_history;                            // every date, ascending
  DayProductValues ad_spend;                                // `campaign_stats` sums
  std::unordered_map<std::string, double> ad_spend_by_day;
  DayProductValues storage_detail;                          // "хранение_детализация_руб" / "api_storage"
  std::unordered_map<std::string, double> storage_detail_by_day;
  DayProductValues acceptance_detail;                       // "приёмка_детализация_руб" / "api_acceptance"
};

// Every figure is read one day at a time, through the `rr_dt` index, by every caller alike: a
// day's sums then come out the same whichever span a run covers (the order in which SQLite adds a
// group's lines follows the plan of its query).

// The day × product aggregate of one day, ?1 the day and ?2 its day_end() (the benchmark's bare
// baseline runs the same query).
extern const std::string_view pnl_day_sql;

// A bound above every text that begins with `day`: the byte 0xFF is in no UTF-8 text.
std::string day_end(std::string_view day);

// The days of the stored lines (any report, any product, "" left out) from `date_from` to
// `date_to` (none for the last), ascending. A day may hold no record of the main report.
std::expected<std::vector<std::string>, sqlite::Error> read_report_days(sqlite::Connection& connection,
                                                                        std::string_view date_from,
                                                                        std::optional<std::string_view> date_to);

// The days from `date_from` on that hold a record of `nm_id` (main report), ascending.
std::expected<std::vector<std::string>, sqlite::Error> read_product_days(sqlite::Connection& connection,
                                                                         std::int64_t nm_id, std::string_view date_from);

// The records of `day`, ordered by product; only products above 0.
std::expected<std::vector<PnlSourceRow>, sqlite::Error> read_day_records(sqlite::Connection& connection,
                                                                         std::string_view day);

// The storage, ad spend and both detail lookups of `day`, replacing those of an earlier day.
std::expected<void, sqlite::Error> read_day_lookups(sqlite::Connection& connection, std::string_view day,
                                                    PnlLookups& lookups);

std::expected<void, sqlite::Error> read_cost_history(sqlite::Connection& connection, PnlLookups& lookups);

}  // namespace quillon::analytics
