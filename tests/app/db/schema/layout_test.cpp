// The base tables of a new file, column by column: a file format that later code, older files and
// exported archives rely on.

#include "app/db/open.h"
#include "tests/app/db/db_test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// A column as "name TYPE[ nn][ default][ pkN]", from PRAGMA table_info.
struct TableLayout {
  std::string name;
  // In table order, which is part of the check: a column that moves fails the test just as a
  // missing one does.
  std::vector<std::string> columns;
  std::vector<std::string> unique_keys;   // the columns of each UNIQUE constraint, comma-joined
  // The action is the one for ON DELETE; ON UPDATE is not looked at.
  std::vector<std::string> foreign_keys;  // "column->table(column) ACTION"
};

// financial_reports: every column but id and the kept order district is NOT NULL with the default of
// its type.
std::vector<std::string> finance_columns() {
  // These fifty columns stand in the order of the table, between id and order_district, so a new
  // one has to be entered at its own place.
  const std::pair<std::string_view, std::string_view> columns[] = {
      {"realizationreport_id", "INTEGER"}, {"rrd_id", "INTEGER"}, {"rr_dt", "TEXT"}, {"nm_id", "INTEGER"},
      {"subject_name", "TEXT"}, {"brand_name", "TEXT"}, {"sa_name", "TEXT"}, {"barcode", "TEXT"},
      {"ts_name", "TEXT"}, {"doc_type_name", "TEXT"}, {"supplier_oper_name", "TEXT"}, {"bonus_type_name", "TEXT"},
      {"order_dt", "TEXT"}, {"sale_dt", "TEXT"}, {"quantity", "INTEGER"}, {"delivery_amount", "INTEGER"},
      {"return_amount", "INTEGER"}, {"retail_price", "REAL"}, {"retail_amount", "REAL"},
      {"retail_price_withdisc_rub", "REAL"}, {"sale_percent", "INTEGER"}, {"product_discount_for_report", "REAL"},
      {"ppvz_spp_prc", "REAL"}, {"ppvz_for_pay", "REAL"}, {"commission_percent", "REAL"},
      {"ppvz_kvw_prc_base", "REAL"}, {"ppvz_kvw_prc", "REAL"}, {"ppvz_sales_commission", "REAL"},
      {"ppvz_vw", "REAL"}, {"ppvz_vw_nds", "REAL"}, {"ppvz_reward", "REAL"}, {"delivery_rub", "REAL"},
      {"rebill_logistic_cost", "REAL"}, {"dlv_prc", "REAL"}, {"acquiring_fee", "REAL"},
      {"acquiring_percent", "REAL"}, {"storage_fee", "REAL"}, {"acceptance", "REAL"}, {"penalty", "REAL"},
      {"additional_payment", "REAL"}, {"deduction", "REAL"}, {"office_name", "TEXT"}, {"site_country", "TEXT"},
      {"country_name", "TEXT"}, {"oblast_okrug_name", "TEXT"}, {"region_name", "TEXT"}, {"srid", "TEXT"},
      {"report_type", "INTEGER"}, {"cashback_amount", "REAL"}, {"cashback_discount", "REAL"},
  };
  // The id carries no "nn" because table_info reports only a declared NOT NULL, and an INTEGER
  // PRIMARY KEY does not need one.
  std::vector<std::string> layout = {"id INTEGER pk1"};
  for (const auto& [name, type] : columns) {
    // The default is compared as the text the schema was written with, so "0" and "0.0" differ,
    // and an empty string appears as its two quotes.
    const std::string_view fallback = type == "TEXT" ? "''" : type == "REAL" ? "0.0" : "0";
    // report_type is the one exception to the default of its type: it gives "report_type INTEGER
    // nn 1", while penalty gives "penalty REAL nn 0.0".
    layout.push_back(fmt::format("{} {} nn {}", name, type, name == "report_type" ? "1" : fallback));
  }
  // A logistics charge's order district, NULL where it has none.
  layout.push_back("order_district TEXT");
  return layout;
}

// The thirteen office-level columns of stocks_sizes_offices default to -1; the row's kind closes
// the table and its key.
std::vector<std::string> stock_office_columns() {
  // The date and nm_id have no default, so an insert has to name them; the other columns after id
  // fall back to an empty text or 0.
  std::vector<std::string> layout = {
      "id INTEGER pk1", "date TEXT nn", "nm_id INTEGER nn", "product_name TEXT nn ''", "brand_name TEXT nn ''",
      "size_name TEXT nn ''", "chrt_id INTEGER nn 0", "region_name TEXT nn ''", "office_id INTEGER nn 0",
      "office_name TEXT nn ''"};
  // Listed once because the table holds each of them twice with the same type: under the bare name
  // and with the suffix "_office".
  const std::pair<std::string_view, std::string_view> metrics[] = {
      {"orders_count", "INTEGER"}, {"orders_sum", "REAL"}, {"buyout_count", "INTEGER"}, {"buyout_sum", "REAL"},
      {"buyout_percent", "REAL"}, {"stock_count", "INTEGER"}, {"stock_sum", "REAL"},
      {"sale_rate_days", "INTEGER"}, {"avg_stock_turnover_days", "INTEGER"}, {"lost_orders_count", "REAL"},
      {"lost_buyouts_count", "REAL"}, {"avg_orders", "REAL"}, {"to_client_count", "INTEGER"},
  };
  // The suffix is the outer loop because the table has all thirteen bare columns first and the
  // thirteen office columns after them. With the ten before and row_kind at the end that makes 37
  // columns.
  for (std::string_view suffix : {"", "_office"}) {
    for (const auto& [name, type] : metrics) {
      const bool real = type == "REAL";
      // For avg_orders this gives "avg_orders REAL nn 0.0" and "avg_orders_office REAL nn -1.0".
      // With -1 an office value that was not written can be told from a real zero.
      const std::string_view fallback = suffix.empty() ? (real ? "0.0" : "0") : (real ? "-1.0" : "-1");
      layout.push_back(fmt::format("{}{} {} nn {}", name, suffix, type, fallback));
    }
  }
  layout.push_back("row_kind INTEGER nn 0");
  return layout;
}

// Each entry follows the fields of TableLayout: name, columns, unique keys, foreign keys. An empty
// list states that the table has none, so a constraint added to the schema fails the test until it
// is entered here. Unique indexes made by a statement of their own, such as those on
// dds_transactions and dds_categories, do not belong in the third list; KeysOfTheirOwnKind checks
// them by their SQL. A table that is not listed here is not checked by this layout.
std::vector<TableLayout> base_layout() {
  return {
      {"normalized_metrics",
       {"id INTEGER pk1", "date TEXT nn", "product_id INTEGER nn", "product_name TEXT nn ''", "metric TEXT nn",
        "value REAL nn 0.0", "unit TEXT nn ''", "source TEXT nn 'api'"},
       {"date,product_id,metric"},
       {}},
      {"orders",
       {"id INTEGER pk1", "date TEXT nn", "nm_id INTEGER nn", "product_name TEXT nn ''", "quantity INTEGER nn 0",
        "total_price REAL nn 0.0", "warehouse TEXT nn ''", "region TEXT nn ''", "category TEXT nn ''",
        "subject TEXT nn ''", "brand TEXT nn ''", "barcode TEXT nn ''", "order_type TEXT nn ''",
        "cancel_dt TEXT nn ''", "is_cancel INTEGER nn 0"},
       {},
       {}},
      {"orders_geo",
       {"id INTEGER pk1", "date TEXT nn", "nm_id INTEGER nn 0", "srid TEXT nn ''", "total_price REAL nn 0.0",
        "is_cancel INTEGER nn 0", "warehouse TEXT nn ''", "country_name TEXT nn ''", "oblast_okrug_name TEXT nn ''",
        "region_name TEXT nn ''"},
       {"srid"},
       {}},
      {"financial_reports", finance_columns(), {"rrd_id"}, {}},
      {"campaign_stats",
       {"id INTEGER pk1", "date TEXT nn", "advert_id INTEGER nn", "app_type INTEGER nn 0", "nm_id INTEGER nn 0",
        "nm_name TEXT nn ''", "views INTEGER nn 0", "clicks INTEGER nn 0", "ctr REAL nn 0.0", "cpc REAL nn 0.0",
        "atbs INTEGER nn 0", "orders INTEGER nn 0", "cr REAL nn 0.0", "shks INTEGER nn 0", "sum REAL nn 0.0",
        "sum_price REAL nn 0.0"},
       {"date,advert_id,app_type,nm_id"},
       {}},
      {"stocks_products",
       {"id INTEGER pk1", "date TEXT nn", "nm_id INTEGER nn", "product_name TEXT nn ''", "subject_name TEXT nn ''",
        "brand_name TEXT nn ''", "vendor_code TEXT nn ''", "stock_count INTEGER nn 0", "stock_sum REAL nn 0.0",
        "orders_count INTEGER nn 0", "orders_sum REAL nn 0.0", "buyout_count INTEGER nn 0",
        "buyout_sum REAL nn 0.0", "buyout_percent REAL nn 0.0"},
       {"date,nm_id"},
       {}},
      {"stocks_sizes_offices", stock_office_columns(), {"date,nm_id,chrt_id,office_id,row_kind"}, {}},
      {"analytics",
       {"id INTEGER pk1", "date TEXT nn", "business_date TEXT nn", "nm_id INTEGER nn 0", "brand TEXT nn ''",
        "vendor_code TEXT nn ''", "subject_name TEXT nn ''", "subject_id INTEGER nn 0",
        "period TEXT nn 'selected'", "metric TEXT nn", "value REAL nn 0.0"},
       {"date,business_date,nm_id,period,metric"},
       {}},
      {"global_constants",
       {"id INTEGER pk1", "key TEXT nn", "value REAL nn 0.0", "unit TEXT nn ''", "description TEXT nn ''"},
       {"key"},
       {}},
      {"product_attributes",
       {"id INTEGER pk1", "nm_id INTEGER nn", "product_name TEXT nn ''", "attribute_key TEXT nn",
        "value REAL nn 0.0", "unit TEXT nn ''", "description TEXT nn ''", "date TEXT nn ''",
        "wb_supply_id INTEGER nn 0"},
       {"nm_id,attribute_key,date,wb_supply_id"},
       {}},
      {"supplies",
       {"wb_supply_id INTEGER pk1", "wb_preorder_id INTEGER", "status_id INTEGER nn 0", "box_type_id INTEGER nn 0",
        "create_date TEXT nn ''", "supply_date TEXT", "fact_date TEXT", "updated_date TEXT", "warehouse_id INTEGER",
        "warehouse_name TEXT nn ''", "actual_warehouse_id INTEGER", "actual_warehouse_name TEXT nn ''",
        "acceptance_cost REAL", "total_quantity INTEGER nn 0", "notes TEXT nn ''",
        "synced_at TEXT nn datetime('now')"},
       {},
       {}},
      {"plan_values",
       {"id INTEGER pk1", "date TEXT nn", "product_id INTEGER nn", "plan_metric TEXT nn", "value REAL nn 0.0"},
       {"date,product_id,plan_metric"},
       {}},
      {"known_skus",
       {"nm_id INTEGER pk1", "product_name TEXT nn ''", "subject_name TEXT nn ''", "brand_name TEXT nn ''",
        "vendor_code TEXT nn ''", "updated_at TEXT nn ''"},
       {},
       {}},
      {"sync_log",
       {"id INTEGER pk1", "started_at TEXT nn", "finished_at TEXT", "status TEXT nn 'running'",
        "message TEXT nn ''", "date_from TEXT", "date_to TEXT", "passes TEXT nn ''"},
       {},
       {}},
      {"metrics_help",
       {"metric TEXT pk1", "title TEXT nn", "description TEXT nn", "formula TEXT nn ''",
        "interpretation TEXT nn ''"},
       {},
       {}},
      {"chart_events",
       {"id INTEGER pk1", "date TEXT nn", "event_type TEXT nn", "description TEXT nn ''",
        "status TEXT nn 'completed'", "planned_date TEXT", "executed_date TEXT",
        "created_at TEXT nn datetime('now')"},
       {},
       {}},
      {"event_skus",
       {"event_id INTEGER nn pk1", "nm_id INTEGER nn pk2"},
       {},
       {"event_id->chart_events(id) CASCADE"}},
      {"event_campaigns",
       {"event_id INTEGER nn pk1", "advert_id INTEGER nn pk2"},
       {},
       {"event_id->chart_events(id) CASCADE"}},
      {"dds_accounts",
       {"id INTEGER pk1", "name TEXT nn", "account_num TEXT", "bank_bic TEXT", "acc_type TEXT nn 'bank'",
        "sort_order INTEGER nn 0", "is_active INTEGER nn 1"},
       {},
       {}},
      {"dds_categories",
       {"id INTEGER pk1", "parent_id INTEGER", "name TEXT nn", "flow_type TEXT", "pnl_group TEXT",
        "sort_order INTEGER nn 0"},
       {},
       {"parent_id->dds_categories(id) SET NULL"}},
      {"dds_counterparties",
       {"id INTEGER pk1", "name TEXT nn", "inn TEXT", "cp_type TEXT nn 'supplier'", "default_category_id INTEGER"},
       {},
       {"default_category_id->dds_categories(id) SET NULL"}},
      {"dds_transactions",
       {"id INTEGER pk1", "date TEXT nn", "direction TEXT nn", "amount REAL nn", "account_id INTEGER",
        "to_account_id INTEGER", "category_id INTEGER", "counterparty_id INTEGER", "description TEXT nn ''",
        "payment_status TEXT nn 'paid'", "expected_date TEXT", "doc_number TEXT", "comment TEXT",
        "source TEXT nn 'manual'", "import_hash TEXT", "created_at TEXT nn datetime('now')"},
       {},
       {"account_id->dds_accounts(id) SET NULL", "category_id->dds_categories(id) SET NULL",
        "counterparty_id->dds_counterparties(id) SET NULL", "to_account_id->dds_accounts(id) SET NULL"}},
      {"dds_mapping_rules",
       {"id INTEGER pk1", "match_field TEXT nn", "match_value TEXT nn", "category_id INTEGER nn",
        "priority INTEGER nn 0"},
       {},
       {"category_id->dds_categories(id) CASCADE"}},
      {"dds_fund_allocations",
       {"id INTEGER pk1", "transaction_id INTEGER nn", "fund_account_id INTEGER nn", "amount REAL nn"},
       {},
       {"fund_account_id->dds_accounts(id) CASCADE", "transaction_id->dds_transactions(id) CASCADE"}},
  };
}

// Takes its own copy, so the expected lists stay as written. It serves the keys, whose order in
// SQLite's lists carries no meaning; duplicates are kept, so a constraint declared twice still
// shows.
std::vector<std::string> sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// The default as SQLite reports it (an expression default without its parentheses).
std::string columns_sql(std::string_view table) {
  // "notnull" is quoted because it is also an SQL keyword. Each optional part goes through CASE,
  // since joining a NULL with || would turn the whole line into NULL. The pk value is the column's
  // place in the primary key counted from 1, and 0 outside it: nm_id of event_skus gives "nm_id
  // INTEGER nn pk2". The table name is put into a quoted literal as it is, so it must not contain
  // a single quote.
  return fmt::format(
      "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' nn' ELSE '' END || "
      "CASE WHEN dflt_value IS NULL THEN '' ELSE ' ' || dflt_value END || "
      "CASE WHEN pk > 0 THEN ' pk' || pk ELSE '' END FROM pragma_table_info('{}') ORDER BY cid",
      table);
}

std::string unique_keys_sql(std::string_view table) {
  // Origin 'u' picks the indexes SQLite makes for UNIQUE constraints; those of a primary key have
  // 'pk' and those of CREATE INDEX have 'c'. The innermost query orders the columns by seqno
  // before they are joined, so the key of normalized_metrics reads "date,product_id,metric" and a
  // changed column order is noticed.
  return fmt::format(
      "SELECT (SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(l.name) ORDER BY seqno)) "
      "FROM pragma_index_list('{}') l WHERE l.origin = 'u'",
      table);
}

std::string foreign_keys_sql(std::string_view table) {
  return fmt::format(
      "SELECT \"from\" || '->' || \"table\" || '(' || \"to\" || ') ' || on_delete FROM pragma_foreign_key_list('{}')",
      table);
}

}  // namespace

TEST(BaseLayout, EveryTableHasItsColumnsKeysAndForeignKeys) {
  // One database serves all the tables, since the loop only reads the schema.
  auto database = open_in_memory_database();
  ASSERT_TRUE(database);
  for (const TableLayout& table : base_layout()) {
    // The queries' rows do not name their table, so the trace tells which one failed.
    SCOPED_TRACE(table.name);
    EXPECT_EQ(rows(**database, columns_sql(table.name)), table.columns);
    EXPECT_EQ(sorted(rows(**database, unique_keys_sql(table.name))), sorted(table.unique_keys));
    EXPECT_EQ(sorted(rows(**database, foreign_keys_sql(table.name))), sorted(table.foreign_keys));
  }
}

// Checks a few places by number, independently of the list in finance_columns, so that a column
// inserted in both the schema and that list is still noticed.
TEST(BaseLayout, FinanceColumnsStandWhereTheReportHasThem) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database);
  // The id, the fifty report columns and order_district.
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM pragma_table_info('financial_reports')"), 52);
  // The cid counts from 0 and id takes it, so the report columns start at 1 and country_name is
  // the 44th of them.
  EXPECT_EQ(text(**database, "SELECT name FROM pragma_table_info('financial_reports') WHERE cid = 44"), "country_name");
  // The last report column; order_district follows it with cid 51, so adding that one moved none
  // of the others.
  EXPECT_EQ(text(**database, "SELECT name FROM pragma_table_info('financial_reports') WHERE cid = 50"),
            "cashback_discount");
}

// The list of tables without AUTOINCREMENT is compared whole, so a new table of that kind fails
// here until it is added by name. The search looks for the exact words "PRIMARY KEY AUTOINCREMENT"
// in the stored CREATE statement, so other spacing or case would put a table on the list as well.
TEST(BaseLayout, KeysOfTheirOwnKind) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database);
  // Ids are never reused, except the marketplace's own keys, the text key of the help, the kept
  // metric sums, report sales and row counts, keyed by what they sum or count.
  EXPECT_EQ(rows(**database,
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                 "AND instr(sql, 'PRIMARY KEY AUTOINCREMENT') = 0 ORDER BY name"),
            (std::vector<std::string>{"analytics_day_keys", "analytics_day_sums", "analytics_fetch_days",
                                      "campaign_day_groups", "event_campaigns", "event_skus", "known_skus", "metric_day_sums", "metric_month_sums", "metric_sums_state",
                                      "metrics_help", "order_route_days", "report_sales_days", "report_sales_owed_days", "row_counts_owed",
                                      "stock_product_day_rows", "stock_size_day_rows", "supplies", "weighted_day_sums",
                                      "weighted_month_sums"}));
  // SQLite makes this table itself once a table with AUTOINCREMENT is created, and keeps the
  // highest id given out in it. The query above leaves it out through its name filter.
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"), 1);
  // Searched in the stored text of the CREATE TABLE, so the spaces after the commas count too.
  EXPECT_NE(text(**database, "SELECT sql FROM sqlite_master WHERE name = 'product_attributes'")
                .find("UNIQUE(nm_id, attribute_key, date, wb_supply_id)"),
            std::string::npos);
  // The WHERE keeps transactions without an import hash out of the index, so any number of them
  // can stand side by side, while a hash that is present can occur only once.
  EXPECT_EQ(text(**database, "SELECT sql FROM sqlite_master WHERE name = 'idx_dds_tx_hash'"),
            "CREATE UNIQUE INDEX idx_dds_tx_hash ON dds_transactions(import_hash) WHERE import_hash IS NOT NULL");
  // A unique index treats NULLs as different from each other, so two top-level categories of one
  // name would both be accepted on parent_id alone. COALESCE turns their missing parent into 0,
  // which makes the second one a duplicate; the same name under different parents stays allowed.
  EXPECT_EQ(text(**database, "SELECT sql FROM sqlite_master WHERE name = 'idx_dds_cat_parent_name'"),
            "CREATE UNIQUE INDEX idx_dds_cat_parent_name ON dds_categories(COALESCE(parent_id, 0), name)");
}
