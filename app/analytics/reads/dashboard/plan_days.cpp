/*
 * Lets the database sum plan values per plan metric and day and reads each result row into a
 * PlanDaySum.
 */
#include "app/analytics/reads/dashboard/plan_days.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

const json::RecordTable& PlanDaySum::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PlanDaySum", {
      field<&PlanDaySum::date>("date"),
      field<&PlanDaySum::plan_metric>("plan_metric"),
      field<&PlanDaySum::value>("value"),
  }};
  return table;
}

std::expected<std::vector<PlanDaySum>, sqlite::Error> read_plan_days(sqlite::Connection& connection,
                                                                     std::string_view date_from,
                                                                     std::string_view date_to,
                                                                     std::optional<std::int64_t> sku_id) {
  // The three columns are selected in the order of the fields in json_table; keep both in step
  // when changing either. A null sku_id makes the product condition true for each row, so one
  // statement serves both kinds of read.
  return connection.query_rows(
      "SELECT date, plan_metric, SUM(value) FROM plan_values WHERE date >= ?1 AND date <= ?2 "
      "AND (?3 IS NULL OR product_id = ?3) GROUP BY plan_metric, date ORDER BY plan_metric, date",
      {date_from, date_to, sku_id}, sqlite::read_record<PlanDaySum>);
}

}  // namespace quillon::analytics
