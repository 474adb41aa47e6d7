#include "app/db/schema/read_indexes.h"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

namespace quillon::db::schema {

namespace {

// The hour pattern's sale lines by their order day, holding every column that read uses, so a
// month is one short range of the index instead of a scan of the whole report. Its WHERE is the
// pattern's own sale condition word for word: only then does SQLite use a partial index.
constexpr std::string_view sale_order_day_index =
    "CREATE INDEX IF NOT EXISTS idx_fr_sale_order_day ON financial_reports("
    "substr(order_dt, 1, 10), order_dt, nm_id, retail_price_withdisc_rub, doc_type_name, report_type) "
    "WHERE doc_type_name LIKE 'Продажа%' AND report_type = 1";

// Every sale line by its order day, whatever its report, in storage order, for the rewrite of an
// order day's orders from the stored report (app/raw/order_days.cpp, whose WHERE it repeats word for
// word).
constexpr std::string_view sale_day_index =
    "CREATE INDEX IF NOT EXISTS idx_fr_sale_day ON financial_reports(substr(order_dt, 1, 10), id) "
    "WHERE doc_type_name LIKE 'Продажа%'";

// The weekday and day-of-month patterns' kept orders by day, with the columns they read.
constexpr std::string_view kept_order_day_index =
    "CREATE INDEX IF NOT EXISTS idx_orders_kept_day ON orders(date, nm_id, total_price, is_cancel) WHERE is_cancel = 0";

// The dashboard's SKU list: a product's greatest name is the last entry of its range.
constexpr std::string_view metric_product_name_index =
    "CREATE INDEX IF NOT EXISTS idx_nm_product_name ON normalized_metrics(product_id, product_name)";

}  // namespace

void add_read_indexes(sqlite::Connection& connection) {
  for (std::string_view statement :
       {sale_order_day_index, sale_day_index, kept_order_day_index, metric_product_name_index}) {
    if (auto created = connection.execute(statement); !created) {
      fmt::print(stderr, "[db] read index failed: {}: {}\n", statement, created.error().message);
    }
  }
}

}  // namespace quillon::db::schema
