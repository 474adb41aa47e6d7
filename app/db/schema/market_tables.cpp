/*
 * Holds the SQL text of the marketplace tables as constants and runs nothing itself. Each constant
 * is a batch of several statements, the table first and then the indexes that need it, so it has
 * to go to a call that executes a whole batch. Because the statements say IF NOT EXISTS, running
 * them on a file that already has a table changes nothing in it: a column added here reaches new
 * files only, and older ones need a migration. A UNIQUE clause decides which rows count as the
 * same one, and its columns are NOT NULL because SQLite treats two NULLs as different.
 */
#include "app/db/schema/market_tables.h"

namespace quillon::db::schema {

// One row is one figure of one product on one day. Unit and source are outside the key, so a
// metric can't be kept twice for two sources: after (2025-03-01, 42, 'x') from 'api', the same
// three values from another source collide with that row instead of standing beside it. The sums
// of metric_sums_tables.h are derived from this table, so a new meaning of date, product_id,
// metric or value changes them too.
const std::string_view normalized_metrics_ddl = R"sql(
CREATE TABLE IF NOT EXISTS normalized_metrics (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  product_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  metric TEXT NOT NULL,
  value REAL NOT NULL DEFAULT 0.0,
  unit TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT 'api',
  UNIQUE(date, product_id, metric)
);
CREATE INDEX IF NOT EXISTS idx_nm_date ON normalized_metrics(date);
)sql";

// There is no key besides the generated id, so the table does not recognise a repeated order: the
// same insert run twice leaves two rows and doubles the day's total_price. Whoever loads a day
// again has to remove its earlier rows first. A row written without is_cancel counts as kept and
// enters the partial index of kept orders in read_indexes.cpp.
const std::string_view orders_ddl = R"sql(
CREATE TABLE IF NOT EXISTS orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  quantity INTEGER NOT NULL DEFAULT 0,
  total_price REAL NOT NULL DEFAULT 0.0,
  warehouse TEXT NOT NULL DEFAULT '',
  region TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT '',
  subject TEXT NOT NULL DEFAULT '',
  brand TEXT NOT NULL DEFAULT '',
  barcode TEXT NOT NULL DEFAULT '',
  order_type TEXT NOT NULL DEFAULT '',
  cancel_dt TEXT NOT NULL DEFAULT '',
  is_cancel INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_orders_date ON orders(date);
CREATE INDEX IF NOT EXISTS idx_orders_nm ON orders(nm_id);
)sql";

// An order is identified by srid alone, so the same srid under another date or product still
// collides. The writer has to supply it: two rows that both fall back on the column's default
// collide with each other. The triggers of order_routes_tables.cpp read date, nm_id, warehouse,
// oblast_okrug_name, is_cancel and country_name, so these columns can't be renamed or change
// meaning without those statements and the covering index of read_indexes.cpp.
const std::string_view orders_geo_ddl = R"sql(
CREATE TABLE IF NOT EXISTS orders_geo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  nm_id INTEGER NOT NULL DEFAULT 0,
  srid TEXT NOT NULL DEFAULT '',
  total_price REAL NOT NULL DEFAULT 0.0,
  is_cancel INTEGER NOT NULL DEFAULT 0,
  warehouse TEXT NOT NULL DEFAULT '',
  country_name TEXT NOT NULL DEFAULT '',
  oblast_okrug_name TEXT NOT NULL DEFAULT '',
  region_name TEXT NOT NULL DEFAULT '',
  UNIQUE(srid)
);
CREATE INDEX IF NOT EXISTS idx_og_date ON orders_geo(date);
CREATE INDEX IF NOT EXISTS idx_og_region ON orders_geo(region_name);
CREATE INDEX IF NOT EXISTS idx_og_oblast ON orders_geo(oblast_okrug_name);
CREATE INDEX IF NOT EXISTS idx_og_nm ON orders_geo(nm_id);
)sql";

// Never dropped or emptied by the set-up: it holds the finance history across restarts.
const std::string_view financial_reports_ddl = R"sql(
CREATE TABLE IF NOT EXISTS financial_reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  realizationreport_id INTEGER NOT NULL DEFAULT 0,
  rrd_id INTEGER NOT NULL DEFAULT 0,
  rr_dt TEXT NOT NULL DEFAULT '',
  nm_id INTEGER NOT NULL DEFAULT 0,
  subject_name TEXT NOT NULL DEFAULT '',
  brand_name TEXT NOT NULL DEFAULT '',
  sa_name TEXT NOT NULL DEFAULT '',
  barcode TEXT NOT NULL DEFAULT '',
  ts_name TEXT NOT NULL DEFAULT '',
  doc_type_name TEXT NOT NULL DEFAULT '',
  supplier_oper_name TEXT NOT NULL DEFAULT '',
  bonus_type_name TEXT NOT NULL DEFAULT '',
  order_dt TEXT NOT NULL DEFAULT '',
  sale_dt TEXT NOT NULL DEFAULT '',
  quantity INTEGER NOT NULL DEFAULT 0,
  delivery_amount INTEGER NOT NULL DEFAULT 0,
  return_amount INTEGER NOT NULL DEFAULT 0,
  retail_price REAL NOT NULL DEFAULT 0.0,
  retail_amount REAL NOT NULL DEFAULT 0.0,
  retail_price_withdisc_rub REAL NOT NULL DEFAULT 0.0,
  sale_percent INTEGER NOT NULL DEFAULT 0,
  product_discount_for_report REAL NOT NULL DEFAULT 0.0,
  ppvz_spp_prc REAL NOT NULL DEFAULT 0.0,
  ppvz_for_pay REAL NOT NULL DEFAULT 0.0,
  commission_percent REAL NOT NULL DEFAULT 0.0,
  ppvz_kvw_prc_base REAL NOT NULL DEFAULT 0.0,
  ppvz_kvw_prc REAL NOT NULL DEFAULT 0.0,
  ppvz_sales_commission REAL NOT NULL DEFAULT 0.0,
  ppvz_vw REAL NOT NULL DEFAULT 0.0,
  ppvz_vw_nds REAL NOT NULL DEFAULT 0.0,
  ppvz_reward REAL NOT NULL DEFAULT 0.0,
  delivery_rub REAL NOT NULL DEFAULT 0.0,
  rebill_logistic_cost REAL NOT NULL DEFAULT 0.0,
  dlv_prc REAL NOT NULL DEFAULT 0.0,
  acquiring_fee REAL NOT NULL DEFAULT 0.0,
  acquiring_percent REAL NOT NULL DEFAULT 0.0,
  storage_fee REAL NOT NULL DEFAULT 0.0,
  acceptance REAL NOT NULL DEFAULT 0.0,
  penalty REAL NOT NULL DEFAULT 0.0,
  additional_payment REAL NOT NULL DEFAULT 0.0,
  deduction REAL NOT NULL DEFAULT 0.0,
  office_name TEXT NOT NULL DEFAULT '',
  site_country TEXT NOT NULL DEFAULT '',
  country_name TEXT NOT NULL DEFAULT '',
  oblast_okrug_name TEXT NOT NULL DEFAULT '',
  region_name TEXT NOT NULL DEFAULT '',
  srid TEXT NOT NULL DEFAULT '',
  report_type INTEGER NOT NULL DEFAULT 1,
  cashback_amount REAL NOT NULL DEFAULT 0.0,
  cashback_discount REAL NOT NULL DEFAULT 0.0,
  UNIQUE(rrd_id)
);
CREATE INDEX IF NOT EXISTS idx_fr_rr_dt ON financial_reports(rr_dt);
CREATE INDEX IF NOT EXISTS idx_fr_nm ON financial_reports(nm_id);
CREATE INDEX IF NOT EXISTS idx_fr_doc_type ON financial_reports(doc_type_name);
)sql";

// A campaign has a separate row for each app_type and nm_id of a day, so its daily figure is a sum
// over rows, never a single one. The stored ratios such as ctr belong to their own row and can't
// be added or averaged: 10 clicks of 100 views and 10 of 1000 make 20 of 1100, about 1.8%, while
// the mean of 10% and 1% is 5.5%. The column named sum is no obstacle to the function of that
// name; sum(sum) is valid in SQLite.
const std::string_view campaign_stats_ddl = R"sql(
CREATE TABLE IF NOT EXISTS campaign_stats (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  advert_id INTEGER NOT NULL,
  app_type INTEGER NOT NULL DEFAULT 0,
  nm_id INTEGER NOT NULL DEFAULT 0,
  nm_name TEXT NOT NULL DEFAULT '',
  views INTEGER NOT NULL DEFAULT 0,
  clicks INTEGER NOT NULL DEFAULT 0,
  ctr REAL NOT NULL DEFAULT 0.0,
  cpc REAL NOT NULL DEFAULT 0.0,
  atbs INTEGER NOT NULL DEFAULT 0,
  orders INTEGER NOT NULL DEFAULT 0,
  cr REAL NOT NULL DEFAULT 0.0,
  shks INTEGER NOT NULL DEFAULT 0,
  sum REAL NOT NULL DEFAULT 0.0,
  sum_price REAL NOT NULL DEFAULT 0.0,
  UNIQUE(date, advert_id, app_type, nm_id)
);
CREATE INDEX IF NOT EXISTS idx_cs_date ON campaign_stats(date);
)sql";

// One row per product and day, so loading a day again has to replace or update its rows. The
// figures default to 0, which means that a figure left out can't be told from a real zero here,
// unlike the office columns of stocks_sizes_offices with their -1.
const std::string_view stocks_products_ddl = R"sql(
CREATE TABLE IF NOT EXISTS stocks_products (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  subject_name TEXT NOT NULL DEFAULT '',
  brand_name TEXT NOT NULL DEFAULT '',
  vendor_code TEXT NOT NULL DEFAULT '',
  stock_count INTEGER NOT NULL DEFAULT 0,
  stock_sum REAL NOT NULL DEFAULT 0.0,
  orders_count INTEGER NOT NULL DEFAULT 0,
  orders_sum REAL NOT NULL DEFAULT 0.0,
  buyout_count INTEGER NOT NULL DEFAULT 0,
  buyout_sum REAL NOT NULL DEFAULT 0.0,
  buyout_percent REAL NOT NULL DEFAULT 0.0,
  UNIQUE(date, nm_id)
);
CREATE INDEX IF NOT EXISTS idx_sp_date ON stocks_products(date);
)sql";

// The office-level columns (ending in _office) hold -1 where the value does not apply. `row_kind`
// tells a size in an office (0) from the product as a whole in an office (1) and a size in all
// offices (2), whose chrt_id and office_id hold 0 as a real size or office may.
const std::string_view stocks_sizes_offices_ddl = R"sql(
CREATE TABLE IF NOT EXISTS stocks_sizes_offices (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '',
  brand_name TEXT NOT NULL DEFAULT '',
  size_name TEXT NOT NULL DEFAULT '',
  chrt_id INTEGER NOT NULL DEFAULT 0,
  region_name TEXT NOT NULL DEFAULT '',
  office_id INTEGER NOT NULL DEFAULT 0,
  office_name TEXT NOT NULL DEFAULT '',
  orders_count INTEGER NOT NULL DEFAULT 0,
  orders_sum REAL NOT NULL DEFAULT 0.0,
  buyout_count INTEGER NOT NULL DEFAULT 0,
  buyout_sum REAL NOT NULL DEFAULT 0.0,
  buyout_percent REAL NOT NULL DEFAULT 0.0,
  stock_count INTEGER NOT NULL DEFAULT 0,
  stock_sum REAL NOT NULL DEFAULT 0.0,
  sale_rate_days INTEGER NOT NULL DEFAULT 0,
  avg_stock_turnover_days INTEGER NOT NULL DEFAULT 0,
  lost_orders_count REAL NOT NULL DEFAULT 0.0,
  lost_buyouts_count REAL NOT NULL DEFAULT 0.0,
  avg_orders REAL NOT NULL DEFAULT 0.0,
  to_client_count INTEGER NOT NULL DEFAULT 0,
  orders_count_office INTEGER NOT NULL DEFAULT -1,
  orders_sum_office REAL NOT NULL DEFAULT -1.0,
  buyout_count_office INTEGER NOT NULL DEFAULT -1,
  buyout_sum_office REAL NOT NULL DEFAULT -1.0,
  buyout_percent_office REAL NOT NULL DEFAULT -1.0,
  stock_count_office INTEGER NOT NULL DEFAULT -1,
  stock_sum_office REAL NOT NULL DEFAULT -1.0,
  sale_rate_days_office INTEGER NOT NULL DEFAULT -1,
  avg_stock_turnover_days_office INTEGER NOT NULL DEFAULT -1,
  lost_orders_count_office REAL NOT NULL DEFAULT -1.0,
  lost_buyouts_count_office REAL NOT NULL DEFAULT -1.0,
  avg_orders_office REAL NOT NULL DEFAULT -1.0,
  to_client_count_office INTEGER NOT NULL DEFAULT -1,
  row_kind INTEGER NOT NULL DEFAULT 0,
  UNIQUE(date, nm_id, chrt_id, office_id, row_kind)
);
CREATE INDEX IF NOT EXISTS idx_sso_date ON stocks_sizes_offices(date);
CREATE INDEX IF NOT EXISTS idx_sso_nm ON stocks_sizes_offices(nm_id);
)sql";

// Both dates are in the key, so one business_date may be stored again under each later date. With
// business_date 2025-03-01 held under date 2025-03-02 and 2025-03-03, a read bounded by
// business_date alone gets the same metric twice; it has to settle on one date, and on one period,
// before it sums. The key starts with date and can't serve a search by business_date, which is why
// that column has its own index.
const std::string_view analytics_ddl = R"sql(
CREATE TABLE IF NOT EXISTS analytics (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  business_date TEXT NOT NULL,
  nm_id INTEGER NOT NULL DEFAULT 0,
  brand TEXT NOT NULL DEFAULT '',
  vendor_code TEXT NOT NULL DEFAULT '',
  subject_name TEXT NOT NULL DEFAULT '',
  subject_id INTEGER NOT NULL DEFAULT 0,
  period TEXT NOT NULL DEFAULT 'selected',
  metric TEXT NOT NULL,
  value REAL NOT NULL DEFAULT 0.0,
  UNIQUE(date, business_date, nm_id, period, metric)
);
CREATE INDEX IF NOT EXISTS idx_an_date ON analytics(date);
CREATE INDEX IF NOT EXISTS idx_an_bdate ON analytics(business_date);
CREATE INDEX IF NOT EXISTS idx_an_nm ON analytics(nm_id);
)sql";

// The marketplace's own supply id is the key (a rowid alias, no AUTOINCREMENT).
const std::string_view supplies_ddl = R"sql(
CREATE TABLE IF NOT EXISTS supplies (
  wb_supply_id INTEGER PRIMARY KEY,
  wb_preorder_id INTEGER,
  status_id INTEGER NOT NULL DEFAULT 0,
  box_type_id INTEGER NOT NULL DEFAULT 0,
  create_date TEXT NOT NULL DEFAULT '',
  supply_date TEXT,
  fact_date TEXT,
  updated_date TEXT,
  warehouse_id INTEGER,
  warehouse_name TEXT NOT NULL DEFAULT '',
  actual_warehouse_id INTEGER,
  actual_warehouse_name TEXT NOT NULL DEFAULT '',
  acceptance_cost REAL,
  total_quantity INTEGER NOT NULL DEFAULT 0,
  notes TEXT NOT NULL DEFAULT '',
  synced_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_supplies_fact_date ON supplies(fact_date);
CREATE INDEX IF NOT EXISTS idx_supplies_status ON supplies(status_id);
)sql";

// As an INTEGER PRIMARY KEY, nm_id is the rowid itself: a product has one row, and finding it
// needs no further index. SQLite makes up a number when an insert leaves such a key out or NULL,
// so the writer must always give it. Unlike synced_at of supplies, updated_at does not fill itself
// with the current time; it holds what the writer sets.
const std::string_view known_skus_ddl = R"sql(
CREATE TABLE IF NOT EXISTS known_skus (
  nm_id INTEGER PRIMARY KEY,
  product_name TEXT NOT NULL DEFAULT '',
  subject_name TEXT NOT NULL DEFAULT '',
  brand_name TEXT NOT NULL DEFAULT '',
  vendor_code TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);
)sql";

}  // namespace quillon::db::schema
