/*
 * Generates a year of sale and logistics lines as SQL and sums up the metric rows computed from
 * such a vault. The fill is arithmetic on a row counter, so it gives the same rows each time.
 */
#include "bench/support/pnl_year.h"

#include <string_view>

#include <fmt/format.h>

namespace quillon::bench {
namespace {

// {0} is the record count and {1} the product count. Rows i = 2010 and 2011 are the sale and the
// logistics line of record 1005: product 1 + 1005 % 1000 = 6, day 1 * 12 + 1005 % 12 = 21, which
// is 2024-01-22. Each round of 1,000 records moves on 12 days, so a product never gets two records
// on one day.
constexpr std::string_view report_fill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} * 2 - 1)
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, subject_name, doc_type_name, supplier_oper_name,
                               bonus_type_name, quantity, retail_price_withdisc_rub, retail_amount, ppvz_for_pay,
                               delivery_rub, report_type)
SELECT i + 1, date('2024-01-01', '+' || ((i / 2) / {1} * 12 % 366 + (i / 2) % 12) || ' days') || 'T10:00:00',
       1 + (i / 2) % {1}, 'Товар',
       CASE i % 2 WHEN 0 THEN 'Продажа' ELSE '' END, CASE i % 2 WHEN 0 THEN 'Продажа' ELSE 'Логистика' END,
       CASE i % 2 WHEN 0 THEN '' ELSE 'К клиенту при продаже' END,
       CASE i % 2 WHEN 0 THEN 1 ELSE 0 END, CASE i % 2 WHEN 0 THEN 1000 ELSE 0 END,
       CASE i % 2 WHEN 0 THEN 900 ELSE 0 END, CASE i % 2 WHEN 0 THEN 800 ELSE 0 END,
       CASE i % 2 WHEN 0 THEN 0 ELSE 60 END, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1})
INSERT INTO product_attributes (nm_id, attribute_key, value, date) SELECT i, 'cost_price', 300, '' FROM n;
INSERT INTO global_constants (key, value) VALUES ('tax_mode', 0), ('Налог', 6);
)sql";

}  // namespace

std::string pnl_year_fill() { return fmt::format(report_fill, pnl_year_records, pnl_year_products); }

double fin_report_checksum(sqlite3* bare) {
  sqlite3_stmt* statement = nullptr;
  // total() gives 0.0 where sum() would give NULL for no rows, and count(*) lets rows with a zero
  // value count too.
  sqlite3_prepare_v2(bare,
                     "SELECT total(value * (1 + product_id % 7) * length(metric) * (1 + length(product_name))) + "
                     "count(*) FROM normalized_metrics WHERE source = 'fin_report'",
                     -1, &statement, nullptr);
  const double sum = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0;
  sqlite3_finalize(statement);
  return sum;
}

}  // namespace quillon::bench
