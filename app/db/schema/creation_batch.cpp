/*
 * Joins the table definitions into one SQL text, built on the first call and handed out by
 * reference afterwards. set_up_schema runs it before the missing columns are added, so an index in
 * it on a column that an older file lacks would fail the open.
 */
#include "app/db/schema/creation_batch.h"

#include "app/db/schema/ledger_tables.h"
#include "app/db/schema/market_tables.h"
#include "app/db/schema/metric_sums_tables.h"
#include "app/db/schema/report_sales_tables.h"
#include "app/db/schema/settings_tables.h"

#include <string_view>

namespace quillon::db::schema {

const std::string& creation_batch() {
  static const std::string batch = [] {
    // The array below holds only views, so this text needs an owner that lives until the loop has
    // copied it.
    const std::string product_attributes = product_attributes_ddl("product_attributes", false);
    // The order is the file's table order (sqlite_master rowid): older tools list tables by it.
    const std::string_view tables[] = {
        normalized_metrics_ddl, orders_ddl,         orders_geo_ddl,       financial_reports_ddl,
        campaign_stats_ddl,     stocks_products_ddl, stocks_sizes_offices_ddl, analytics_ddl,
        global_constants_ddl,   product_attributes, supplies_ddl,         plan_values_ddl,
        known_skus_ddl,         sync_log_ddl,       metrics_help_ddl,     chart_events_ddl,
        event_skus_ddl,         event_campaigns_ddl, dds_accounts_ddl,    dds_categories_ddl,
        dds_counterparties_ddl, dds_transactions_ddl, dds_mapping_rules_ddl, dds_fund_allocations_ddl,
        metric_sums_ddl,        report_sales_ddl,
    };
    std::string text;
    // Nothing is put between the pieces, so each must end its last statement with a semicolon.
    for (std::string_view table : tables) text += table;
    return text;
  }();
  return batch;
}

}  // namespace quillon::db::schema
