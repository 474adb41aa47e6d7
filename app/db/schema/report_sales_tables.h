#pragma once
// The sales of the main realization report kept per day and product, so that a year of a large
// seller's report lines is read for what its days' sums cost (app/db/report_sales_days.h keeps and
// reads them):
// - `report_sales_days`: per seller, day (the first ten characters of `rr_dt`) and product above
//   0, the sums of the main report's lines (report_type 1) as SQLite sums a day's lines: revenue
//   (`ppvz_for_pay`) and units of the "Продажа" lines, units of the "Возврат" lines; a product
//   with lines of the day has a row, zeros included;
// - `report_sales_owed_days`: the days whose rows are to be computed again from their lines,
//   marked by every write of `financial_reports` through the temporary triggers of
//   `report_sales_marks` that each of the application's connections sets up: they live in no
//   file, so that a migration rebuilding the report's table takes nothing of them with it.

#include <string_view>

namespace quillon::db::schema {

extern const std::string_view report_sales_ddl;

// Marks every day of the stored lines owed: the first set-up of a vault that has lines.
extern const std::string_view report_sales_all_days_owed;

// The temporary triggers: an inserted line's day, a deleted one's, and both days of a line whose
// counted columns change.
extern const std::string_view report_sales_marks;

}  // namespace quillon::db::schema
