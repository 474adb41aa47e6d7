#pragma once
// What the profit-and-loss materialisation reads: the day × product aggregate of the main
// realization report (`report_type` 1) and its lookups, each read once and probed per record.
//
// Every read runs on a connection whose lock the caller holds. A result row that does not convert
// is left out and reported as one "⚠️ [FinAgg] " line on standard error naming the query; a
// statement that cannot be prepared, bound or stepped ends the read with its database error.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/analytics/reads/pnl_source_sums.h"
#include "app/analytics/reads/realtime_inputs.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::app {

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

// The lookups of one run over [date_from, date_to]; the day × product ones (advertising and both
// details) are read for one piece of days at a time.
struct PnlLookups {
  std::unordered_map<std::string, double> storage_by_day;  // "Хранение" fees of any nm_id, 0 included
  CostPriceHistory cost_history;                            // every date, ascending
  DayProductValues ad_spend;                                // `campaign_stats` sums
  std::unordered_map<std::string, double> ad_spend_by_day;
  DayProductValues storage_detail;                          // "хранение_детализация_руб" / "api_storage"
  std::unordered_map<std::string, double> storage_detail_by_day;
  DayProductValues acceptance_detail;                       // "приёмка_детализация_руб" / "api_acceptance"
};

// The day × product aggregate query, ?1 and ?2 the first and last day (the benchmark's bare
// baseline runs the same query).
extern const std::string_view pnl_source_sql;

// What a caller does with each record; its failure ends the read with that error.
using TakePnlSourceRow = std::function<std::expected<void, sqlite::Error>(PnlSourceRow&&)>;

// Hands the records to `take` one by one, ordered by day, then product; only products above 0.
std::expected<void, sqlite::Error> for_each_pnl_source_row(sqlite::Connection& connection, std::string_view date_from,
                                                           std::string_view date_to, const TakePnlSourceRow& take);

std::expected<void, sqlite::Error> read_storage_by_day(sqlite::Connection& connection, std::string_view date_from,
                                                       std::string_view date_to, PnlLookups& lookups);
std::expected<void, sqlite::Error> read_cost_history(sqlite::Connection& connection, PnlLookups& lookups);
// The ad spend and both detail lookups, replacing those of an earlier piece.
std::expected<void, sqlite::Error> read_day_product_lookups(sqlite::Connection& connection,
                                                            std::string_view date_from, std::string_view date_to,
                                                            PnlLookups& lookups);

}  // namespace quillon::app
