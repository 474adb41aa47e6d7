#include "app/db/schema/read_indexes.h"

#include "app/db/schema/table_columns.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>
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

// The finance lines by their day, the first ten characters of `rr_dt` (which may carry a time):
// every read and deletion that bounds the day by that very expression takes a range of it instead
// of a scan of the whole report.
constexpr std::string_view report_day_index =
    "CREATE INDEX IF NOT EXISTS idx_fr_rr_day ON financial_reports(substr(rr_dt, 1, 10))";

// The logistics charges of the main report by their day, holding every column the overspend's read
// names, their orders' districts too (app/analytics/reads/logistics_queries.cpp, whose WHERE it
// repeats word for word, as a partial index needs; SQLite counts the columns of the condition too):
// a period of them is one range of the index, without the table's pages or the orders. Without the
// srid, which the read does not name, a period's range is a quarter shorter.
constexpr std::string_view logistics_day_index =
    "CREATE INDEX IF NOT EXISTS idx_fr_logistics_charges_day ON financial_reports("
    "substr(rr_dt, 1, 10), nm_id, office_name, delivery_rub, order_district, rr_dt, supplier_oper_name, "
    "report_type) WHERE supplier_oper_name = 'Логистика' AND report_type = 1";

// The orders by day with every column the logistics page reads of them: their routes (the
// localization index, the supply plan, the route breakdown) and the orders per warehouse; a period
// of them is one range of the index, without the table's pages.
constexpr std::string_view order_day_routes_index =
    "CREATE INDEX IF NOT EXISTS idx_og_day_routes ON orders_geo("
    "date, nm_id, warehouse, oblast_okrug_name, country_name, is_cancel)";

// The ledger's rows by their accounts, holding what a balance sums: the opening balances of the
// accounts tab and of the cash forecast are one walk of it, grouped as it is ordered
// (app/ledger/reports/accounts_overview.cpp), instead of a scan of every row's descriptions. The
// accounts lead, not the status: an index led by a column the reports compare for equality would
// draw their reads of a period away from the date index.
constexpr std::string_view paid_flows_index =
    "CREATE INDEX IF NOT EXISTS idx_dds_tx_paid_flows ON dds_transactions("
    "account_id, to_account_id, payment_status, date, direction, amount)";

// The weekday and day-of-month patterns' kept orders by day, with the columns they read.
constexpr std::string_view kept_order_day_index =
    "CREATE INDEX IF NOT EXISTS idx_orders_kept_day ON orders(date, nm_id, total_price, is_cancel) WHERE is_cancel = 0";

// The dashboard's SKU list: a product's greatest name is the last entry of its range.
constexpr std::string_view metric_product_name_index =
    "CREATE INDEX IF NOT EXISTS idx_nm_product_name ON normalized_metrics(product_id, product_name)";

// One product's metrics of a period: a range of the index, in the listing's order but for the few
// metrics of a day, which are sorted apart; the date index would read the period of every product
// and the product index every day of the product. Without the metric, the index is less than half the size.
constexpr std::string_view metric_product_day_index =
    "CREATE INDEX IF NOT EXISTS idx_nm_product_day ON normalized_metrics(product_id, date)";

// The stock planning's bought-out and ordered units of every product by day: the 31 days of a
// snapshot are one short range of the index, holding the values, instead of every metric of every
// product those days read from the table. Its WHERE is the planning's own metric condition word for
// word, as a partial index needs.
constexpr std::string_view metric_units_day_index =
    "CREATE INDEX IF NOT EXISTS idx_nm_units_day ON normalized_metrics(date, product_id, metric, value) "
    "WHERE metric IN ('выкупы_шт', 'заказы_шт')";

// The dashboard's advertising sums of a period by campaign, product and day: its days are a range of
// the index holding every figure they add, never a read of the table's rows.
constexpr std::string_view campaign_day_sums_index =
    "CREATE INDEX IF NOT EXISTS idx_cs_day_sums ON campaign_stats(date, advert_id, nm_id, nm_name, views, clicks, "
    "atbs, orders, sum, sum_price)";

// The alert feed's pages, newest first, the full feed and the unread one: a page is read from the
// top of its index instead of sorting the whole feed. Their WHERE is the page's filter word for
// word, as a partial index needs. Descending, so that notifications of the same moment keep the
// order of their ids, as the sort gave them.
constexpr std::string_view notification_feed_index =
    "CREATE INDEX IF NOT EXISTS idx_notifications_feed ON notifications(seller_id, created_at DESC) "
    "WHERE dismissed_at IS NULL";
constexpr std::string_view unread_notification_feed_index =
    "CREATE INDEX IF NOT EXISTS idx_notifications_unread_feed ON notifications(seller_id, created_at DESC) "
    "WHERE read_at IS NULL AND dismissed_at IS NULL";

// The reputation tab's reads of a period, all for one seller: the list's pages newest first, and the
// summary, daily trend, per-product figures and the products' names from the index alone. Without
// statistics SQLite takes the seller's own index, the longest equality it sees, and reads every
// review of the seller through it; this one leads with the seller too and also holds the period's
// range.
constexpr std::string_view review_period_index =
    "CREATE INDEX IF NOT EXISTS idx_wb_reviews_period ON wb_reviews("
    "seller_id, created_date, rating, answer_state, answer_create_date, nm_id, product_name, subject_name)";
// The questions' list, newest first, read from the top of its range instead of sorting them all.
constexpr std::string_view question_date_index =
    "CREATE INDEX IF NOT EXISTS idx_wb_questions_seller_date ON wb_questions(seller_id, created_date)";

// The send queue's pages, a status at a time, newest first: read from the top of the status's
// range instead of sorting its entries.
constexpr std::string_view queue_status_index =
    "CREATE INDEX IF NOT EXISTS idx_response_queue_status_created ON response_queue(seller_id, status, created_at)";

// Indexes of earlier versions that no read's plan needs: idx_nm_product is the first column of
// idx_nm_product_day, which every read by product takes as well, covering the same. Every
// profit-and-loss write fills normalized_metrics, and this index, ordered by product, is the one
// that a day's rows touch all over; so it goes at open. (idx_nm_date, the first column of the unique
// key, stays: the counts of a period read it, a quarter of the key's size.) idx_fr_logistics_day
// held the charges' srids too, which idx_fr_logistics_charges_day leaves out.
constexpr std::string_view retired_indexes[] = {"idx_nm_product", "idx_fr_logistics_day"};

struct ReadIndex {
  std::string_view table;
  std::string_view statement;
};

constexpr ReadIndex read_indexes[] = {
    {"financial_reports", sale_order_day_index},
    {"financial_reports", sale_day_index},
    {"financial_reports", report_day_index},
    {"financial_reports", logistics_day_index},
    {"orders_geo", order_day_routes_index},
    {"dds_transactions", paid_flows_index},
    {"orders", kept_order_day_index},
    {"campaign_stats", campaign_day_sums_index},
    {"normalized_metrics", metric_product_name_index},
    {"normalized_metrics", metric_product_day_index},
    {"normalized_metrics", metric_units_day_index},
    {"notifications", notification_feed_index},
    {"notifications", unread_notification_feed_index},
    {"wb_reviews", review_period_index},
    {"wb_questions", question_date_index},
    {"response_queue", queue_status_index},
};

}  // namespace

void add_read_indexes(sqlite::Connection& connection) {
  for (const std::string_view name : retired_indexes) {
    const std::string statement = fmt::format("DROP INDEX IF EXISTS {}", name);
    if (auto dropped = connection.execute(statement); !dropped) {
      fmt::print(stderr, "[db] retired index failed: {}: {}\n", statement, dropped.error().message);
    }
  }
  for (const auto& [table, statement] : read_indexes) {
    // The notifications, reputation and answer tables come with the vault's migrations, which may not
    // have run on this file yet. A failed look-up counts as absent: the index is only a speed-up.
    if (!has_table(connection, table).value_or(false)) continue;
    if (auto created = connection.execute(statement); !created) {
      fmt::print(stderr, "[db] read index failed: {}: {}\n", statement, created.error().message);
    }
  }
}

}  // namespace quillon::db::schema
