/*
 * Builds the fixed list that ties each command name to the code that answers it, and finds an
 * entry by name. Control starts in find_command, whose first call fills an index by walking
 * command_table, which in turn runs build_table once. From then on both the table and the index
 * are read-only, and the index holds pointers into the table rather than copies. An entry found
 * this way carries its run mode and a wrapper that reads the arguments, fetches the state where
 * needed, calls the body and sends the reply.
 */
#include "app/dispatch/command_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/analytics/account_balance.h"
#include "app/analytics/commands/clear_database.h"
#include "app/analytics/commands/dashboard_advertising.h"
#include "app/analytics/commands/dashboard_charts.h"
#include "app/analytics/commands/data_rows.h"
#include "app/analytics/commands/dashboard_comparison.h"
#include "app/analytics/commands/dashboard_period.h"
#include "app/analytics/commands/dashboard_products.h"
#include "app/analytics/commands/factor_analysis.h"
#include "app/analytics/commands/metric_totals.h"
#include "app/analytics/commands/table_reads.h"
#include "app/analytics/dashboard_load.h"
#include "app/cash_bridge/alerts.h"
#include "app/cash_bridge/commands.h"
#include "app/commands/chart_event_commands.h"
#include "app/compliance/commands.h"
#include "app/commands/clear_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/integrity_commands.h"
#include "app/commands/notification_commands.h"
#include "app/commands/settings_commands.h"
#include "app/commands/supply_commands.h"
#include "app/commands/wipe_cabinet.h"
#include "app/dispatch/status_commands.h"
#include "app/first_time/finalize_setup.h"
#include "app/first_time/first_time_commands.h"
#include "app/google/google_commands.h"
#include "app/ledger/commands/reference_commands.h"
#include "app/ledger/commands/report_commands.h"
#include "app/ledger/commands/rule_commands.h"
#include "app/ledger/commands/transaction_commands.h"
#include "app/ledger/import/spreadsheet_import.h"
#include "app/ledger/import/kept_statement.h"
#include "app/ledger/import/statement_import.h"
#include "app/logistics/districts.h"
#include "app/logistics/localization_commands.h"
#include "app/logistics/localization_snapshot.h"
#include "app/logistics/overspend.h"
#include "app/logistics/stock_distribution.h"
#include "app/logistics/stockout.h"
#include "app/logistics/supply_plan.h"
#include "app/logistics/supply_plan_page.h"
#include "app/promotions/promotion_commands.h"
#include "app/raw/materialize_command.h"
#include "app/raw/raw_commands.h"
#include "app/realtime/realtime_command.h"
#include "app/startup/recovery_commands.h"
#include "app/sync/compliance_refresh.h"
#include "app/sync/connect.h"
#include "app/sync/full/command.h"
#include "app/sync/gaps.h"
#include "app/sync/office_stocks.h"
#include "app/sync/range/command.h"
#include "app/sync/skus.h"
#include "app/sync/supplies.h"
#include "app/reputation/commands.h"
#include "app/reputation/insights.h"
#include "app/reputation/overview_commands.h"
#include "app/reputation/polling_flag.h"
#include "app/reputation/product_health_command.h"
#include "app/reputation/query_commands.h"
#include "app/responses/commands.h"
#include "app/responses/manual_answer.h"
#include "app/vault_commands/archive_commands.h"
#include "app/vault_commands/snapshot_commands.h"
#include "app/vault_commands/vault_status.h"
#include "app/wb_public/refresh_commands.h"
#include "app/wb_public/region_reports.h"
#include "app/wb_public/speed_report.h"
#include "vault/command_args.h"

namespace quillon::app {
namespace {

// Argument lists that several commands share.
constexpr auto date_range = arguments<std::string, std::string>("dateFrom", "dateTo");
// An "id" that stays text: the vault snapshot commands for delete, verify and restore,
// recovery_restore_snapshot and get_review_details use it. integer_id below reads the same key as
// a number, so the two lists differ only in type. Picking the wrong one for a body that takes a
// string or an integer by plain parameter does not compile, because call_body checks that the body
// can be invoked with exactly the listed types.
constexpr auto text_id = arguments<std::string>("id");
// One argument that is itself a list, so the body gets a single vector and not one parameter per
// number. The wrapper has no step of its own for an empty vector or for repeated numbers; whatever
// the reader put in the vector is moved into the body, which has to cope with both.
// reorder_response_rules spells out the same key and type in its own row, so an edit here reaches
// notifications_mark_read and notifications_dismiss but not that command.
constexpr auto notification_ids = arguments<std::vector<std::int64_t>>("ids");
// The position of a key decides which body parameter its value reaches. Here limit comes before
// offset, so notifications_list must take them in that order. Both have the same type, so swapping
// the two keys still compiles and hands the body an offset as its limit. Do not copy this order
// blindly: list_response_audit also uses limit then offset, while list_response_queue_page
// declares offset then limit, and each body has to match its own row.
constexpr auto notification_page =
    arguments<bool, std::optional<std::int64_t>, std::optional<std::int64_t>>("unreadOnly", "limit", "offset");
// Shared by list_wb_promotion_products and recompute_wb_promotion_analysis, so the frontend sends
// the same "promoId" key to both. The key is part of the contract with the caller: the compiler
// checks the type against the two bodies, but nothing here checks the spelling, and a renamed key
// shows up only when a call is made.
constexpr auto promotion_id = arguments<std::int64_t>("promoId");
// Used both by raw_gc_by_ttl, which gets the months for that one call, and by raw_set_ttl_months.
// The type is unsigned, so neither body can be handed a negative number, but zero is an ordinary
// value of the type and the wrapper does not filter it out. Whatever zero months should mean is
// therefore decided in the bodies, and both have to be considered when this list changes.
constexpr auto ttl_months = arguments<std::uint32_t>("months");
// The numeric counterpart of text_id, used in the automatic responses section for deleting rules,
// template groups and templates, and for cancelling or sending a queue entry. Other commands with
// a 64-bit "id", such as delete_chart_event and dds_delete_account, write the list out in their
// own rows. Changing the key or type here therefore leaves those commands as they are, and a
// change meant for every numeric id has to be made in each of those rows too.
constexpr auto integer_id = arguments<std::int64_t>("id");
// preview_bulk_queue and bulk_queue_answers take the same pair, so one payload fits both the
// preview and the queueing that follows it. Keep them on one list, or a caller could preview with
// one set of keys and queue with another. The wrapper does not compare the two numbers: a call
// with ratingMin 4 and ratingMax 2 reaches the body as (4, 2), so handling a reversed range is the
// body's task.
constexpr auto rating_range = arguments<std::int64_t, std::int64_t>("ratingMin", "ratingMax");
// A lone optional count of days, shared by get_money_overview, get_heatmap_rub, get_region_demand
// and get_region_stock_health. With an empty optional the body has to choose the period itself,
// since no default is set in the table. Commands that need more arguments cannot extend this list
// and declare their own, as get_route_breakdown does with "periodDays" in third place.
// get_supply_plan has the same type but reads "windowDays", so this list would not fit it.
constexpr auto period_days = arguments<std::optional<std::uint32_t>>("periodDays");
// Two required dates and an optional product, where an empty skuId leaves the body without a
// product to narrow by. Reading stops at the first failure, so if dateFrom and skuId are both bad
// the caller hears only about dateFrom; reordering the list changes which error is reported. Both
// dates are plain strings, so swapped keys would compile and reverse the range.
// load_dashboard_data is not on this list because its dates are optional, and date_range serves
// dashboard commands that take no product.
constexpr auto dashboard_period =
    arguments<std::string, std::string, std::optional<std::int64_t>>("dateFrom", "dateTo", "skuId");

// Each row is turned into a CommandEntry by one of the two command() overloads; passing no_state
// before the body selects the one that skips the state lookup. The entries go through an
// initializer list, whose elements are copied into the vector, so anything a body captures must be
// copyable. Names and keys are kept as string views and not as strings, both in the entry and
// inside the wrapper. That works because they are literals, which live as long as the program; a
// name assembled at run time would leave the views dangling.
std::vector<CommandEntry> build_table() {
  // To add a command, give it a name no other row has, then the run mode, the argument list and
  // the body. Run::sync keeps the calling thread busy until the body returns, so work that waits
  // on the network or on a dialog belongs in Run::async, as with sync_data and
  // first_time_pick_directory. Omit no_state if the body needs AppState&; the four rows that have
  // it can answer even when no state is found. The body's own name is free: get_geo_hierarchy runs
  // geo_hierarchy_command, and sync_compliance_now runs refresh_compliance.
  return {
      // Status and cancellation
      command("get_status", Run::sync, no_arguments, get_status),
      command("cancel_sync", Run::sync, no_arguments, cancel_sync),

      // Connections and synchronisation
      command("connect_google", Run::async, arguments<std::string>("sheetsId"), connect_google),
      command("connect_wildberries", Run::async, arguments<std::string>("token"), sync::connect_wildberries),
      command("refresh_skus", Run::async, no_arguments, sync::refresh_skus),
      command("sync_data", Run::async, arguments<bool>("loadSizes"), sync::sync_data),
      command(
          "sync_data_range", Run::async,
          arguments<std::string, std::string, std::optional<sync::SyncRangeOptions>>("dateFrom", "dateTo", "options"),
          sync::sync_data_range),
      command("get_sync_gaps", Run::sync, no_arguments, sync::get_sync_gaps),

      // Dashboard
      command("load_dashboard_data", Run::async,
              arguments<std::optional<std::string>, std::optional<std::string>, std::optional<std::int64_t>>(
                  "dateFrom", "dateTo", "skuId"),
              analytics::load_dashboard_data),
      command("load_dashboard_comparison", Run::sync,
              arguments<std::string, std::string, std::optional<std::int64_t>>("dateFrom", "dateTo", "skuId"),
              analytics::load_dashboard_comparison),
      command("compute_factor_analysis", Run::sync,
              arguments<std::string, std::string, std::string, std::string, std::optional<std::int64_t>>(
                  "currFrom", "currTo", "prevFrom", "prevTo", "skuId"),
              analytics::compute_factor_analysis),
      command("get_metrics_help", Run::sync, no_arguments, analytics::get_metrics_help),
      command("get_dashboard_frame", Run::sync, no_arguments, analytics::get_dashboard_frame),
      command("get_dashboard_totals", Run::sync, dashboard_period, analytics::get_dashboard_totals),
      command("get_dashboard_comparison", Run::sync, dashboard_period, analytics::get_dashboard_comparison),
      command("get_dashboard_products", Run::sync, dashboard_period, analytics::get_dashboard_products),
      command("get_dashboard_abc", Run::sync, date_range, analytics::get_dashboard_abc),
      command("get_dashboard_series", Run::sync, dashboard_period, analytics::get_dashboard_series),
      command("get_dashboard_conversions", Run::sync, dashboard_period, analytics::get_dashboard_conversions),
      command("get_dashboard_campaigns", Run::sync, date_range, analytics::get_dashboard_campaigns),
      command("get_dashboard_campaign_days", Run::sync,
              arguments<std::string, std::string, std::optional<std::int64_t>, std::optional<std::int64_t>>(
                  "dateFrom", "dateTo", "skuId", "advertId"),
              analytics::get_dashboard_campaign_days),
      command("get_dashboard_stock_days", Run::sync, dashboard_period, analytics::get_dashboard_stock_days),
      command("get_dashboard_plan_days", Run::sync, dashboard_period, analytics::get_dashboard_plan_days),
      command("get_dashboard_heat_map", Run::sync,
              arguments<std::string, std::string, std::string>("dateFrom", "dateTo", "metric"),
              analytics::get_dashboard_heat_map),
      command("get_dashboard_heat_range", Run::sync,
              arguments<std::string, std::string, std::string>("dateFrom", "dateTo", "metric"),
              analytics::get_dashboard_heat_range),
      command("get_dashboard_heat_rows", Run::sync,
              arguments<std::string, std::string, std::string, std::vector<std::int64_t>>("dateFrom", "dateTo",
                                                                                        "metric", "productIds"),
              analytics::get_dashboard_heat_rows),
      command("get_metric_rows_page", Run::sync,
              arguments<analytics::DataRowsQuery, std::optional<market::NormalizedMetricRow>,
                        std::optional<market::NormalizedMetricRow>, bool, std::uint32_t>("query", "after", "before",
                                                                                          "fromEnd", "limit"),
              analytics::get_metric_rows_page),
      command("count_metric_rows", Run::sync, arguments<analytics::DataRowsQuery>("query"),
              analytics::count_metric_rows),
      command("get_metric_column_values", Run::sync,
              arguments<std::string, std::string, std::string>("dateFrom", "dateTo", "column"),
              analytics::get_metric_column_values),
      command("get_data_rows_page", Run::sync,
              arguments<std::string, analytics::DataRowsQuery, std::optional<json::Value>, std::optional<json::Value>,
                        bool, std::uint32_t>("table", "query", "after", "before", "fromEnd", "limit"),
              analytics::get_data_rows_page),
      command("count_data_rows", Run::sync, arguments<std::string, analytics::DataRowsQuery>("table", "query"),
              analytics::count_data_rows),
      command("get_data_column_values", Run::sync,
              arguments<std::string, std::string, std::string, std::string>("table", "dateFrom", "dateTo", "column"),
              analytics::get_data_column_values),
      command("get_metric_totals", Run::sync,
              arguments<std::string, std::string, std::vector<std::int64_t>, std::vector<std::string>>(
                  "dateFrom", "dateTo", "productIds", "metrics"),
              analytics::get_metric_totals),

      // Constants
      command("get_constants", Run::sync, no_arguments, get_constants),
      command("save_constant", Run::sync,
              arguments<std::string, double, std::string, std::string>("key", "value", "unit", "description"),
              save_constant),
      command("delete_constant", Run::sync, arguments<std::string>("key"), delete_constant),

      // Product attributes
      command("get_product_attributes", Run::sync, no_arguments, get_product_attributes),
      command("save_product_attribute", Run::sync,
              arguments<std::int64_t, std::string, std::string, double, std::string, std::string, std::string,
                        std::optional<std::int64_t>>("nmId", "productName", "attributeKey", "value", "unit",
                                                     "description", "date", "wbSupplyId"),
              save_product_attribute),
      command("delete_product_attribute", Run::sync,
              arguments<std::int64_t, std::string, std::string>("nmId", "attributeKey", "date"),
              delete_product_attribute),
      command("bulk_import_product_attributes", Run::sync, arguments<std::vector<db::ProductAttributeRow>>("attrsJson"),
              bulk_import_product_attributes),

      // Plans
      command("get_plan_values", Run::sync, no_arguments, get_plan_values),
      command("get_plan_values_page", Run::sync, arguments<db::PlanValuesQuery>("query"), get_plan_values_page),
      command("save_plan_value", Run::sync,
              arguments<std::string, std::int64_t, std::string, double>("date", "productId", "planMetric", "value"),
              save_plan_value),
      command("delete_plan_value", Run::sync,
              arguments<std::string, std::int64_t, std::string>("date", "productId", "planMetric"), delete_plan_value),
      command("bulk_import_plans", Run::sync, arguments<std::vector<db::PlanValueRow>>("plansJson"), bulk_import_plans),

      // Marketplace tables
      command("get_campaign_stats", Run::sync, date_range, analytics::get_campaign_stats),
      command("get_campaign_ids", Run::sync, date_range, analytics::get_campaign_ids),
      command("get_stocks_products", Run::sync, date_range, analytics::get_stocks_products),
      command("get_stocks_sizes_offices", Run::sync, date_range, analytics::get_stocks_sizes_offices),
      command("get_orders_dt_stats", Run::sync,
              arguments<std::string, std::string, std::optional<std::int64_t>>("dateFrom", "dateTo", "skuId"),
              analytics::get_orders_dt_stats),
      command("get_geo_hierarchy", Run::sync,
              arguments<std::string, std::string, std::optional<std::int64_t>, std::string, std::optional<std::string>>(
                  "dateFrom", "dateTo", "skuId", "level", "parent"),
              analytics::geo_hierarchy_command),

      // Supplies
      command("get_supplies", Run::sync, no_arguments, get_supplies),
      command("sync_supplies", Run::async, arguments<std::optional<std::int64_t>>("daysBack"), sync::sync_supplies),
      command("sync_supply_details", Run::async, arguments<std::int64_t>("wbSupplyId"), sync::sync_supply_details),

      // Sales funnel and clearing
      command("get_analytics", Run::sync, date_range, analytics::get_analytics),
      command("clear_database", Run::sync,
              arguments<std::optional<std::string>, std::optional<std::string>>("dateFrom", "dateTo"),
              analytics::clear_database),
      command("wipe_cabinet_data", Run::sync, no_arguments, wipe_cabinet_data),
      command("clear_all_plans", Run::sync, no_arguments, clear_all_plans),
      command("clear_all_product_attributes", Run::sync, no_arguments, clear_all_product_attributes),

      // Products and chart events
      command("get_unique_skus", Run::sync, no_arguments, analytics::get_unique_skus),
      command("get_chart_events", Run::sync, no_arguments, get_chart_events),
      command("save_chart_event", Run::sync,
              arguments<std::string, std::string, std::string, std::string, std::optional<std::string>,
                        std::optional<std::string>, std::vector<std::int64_t>, std::vector<std::int64_t>>(
                  "date", "eventType", "description", "status", "plannedDate", "executedDate", "skuIds", "campaignIds"),
              save_chart_event),
      command("update_chart_event", Run::sync,
              arguments<std::int64_t, std::string, std::string, std::string, std::string, std::optional<std::string>,
                        std::optional<std::string>, std::vector<std::int64_t>, std::vector<std::int64_t>>(
                  "id", "date", "eventType", "description", "status", "plannedDate", "executedDate", "skuIds",
                  "campaignIds"),
              update_chart_event),
      command("delete_chart_event", Run::sync, arguments<std::int64_t>("id"), delete_chart_event),

      // Export, balance and files
      command("export_to_google_sheets", Run::async, arguments<std::string>("tabName"), export_to_google_sheets),
      command("get_account_balance", Run::async, no_arguments, analytics::get_account_balance),
      command("save_template_file", Run::sync, arguments<std::vector<std::uint8_t>, std::string>("data", "filename"),
              no_state, save_template_file),
      command("open_file_in_system", Run::sync, arguments<std::string>("path"), no_state, open_file_in_system),

      // Cash-flow ledger
      command("dds_get_accounts", Run::sync, no_arguments, ledger::dds_get_accounts),
      command("dds_save_account", Run::sync, arguments<ledger::DdsAccountRow>("account"), ledger::dds_save_account),
      command("dds_delete_account", Run::sync, arguments<std::int64_t>("id"), ledger::dds_delete_account),
      command("dds_get_categories", Run::sync, no_arguments, ledger::dds_get_categories),
      command("dds_save_category", Run::sync, arguments<ledger::DdsCategoryRow>("category"), ledger::dds_save_category),
      command("dds_delete_category", Run::sync, arguments<std::int64_t>("id"), ledger::dds_delete_category),
      command("dds_get_counterparties", Run::sync, no_arguments, ledger::dds_get_counterparties),
      command("dds_save_counterparty", Run::sync, arguments<ledger::DdsCounterpartyRow>("counterparty"),
              ledger::dds_save_counterparty),
      command("dds_delete_counterparty", Run::sync, arguments<std::int64_t>("id"), ledger::dds_delete_counterparty),
      command("dds_list_transactions", Run::sync, arguments<std::optional<ledger::DdsTransactionFilter>>("filter"),
              ledger::dds_list_transactions),
      command("dds_journal_page", Run::sync,
              arguments<std::optional<ledger::DdsTransactionFilter>, std::optional<ledger::JournalKey>,
                        std::optional<ledger::JournalKey>>("filter", "after", "before"),
              ledger::dds_journal_page),
      command("dds_journal_totals", Run::sync, arguments<std::optional<ledger::DdsTransactionFilter>>("filter"),
              ledger::dds_journal_totals),
      command("dds_save_transaction", Run::sync, arguments<ledger::DdsTransactionRow>("tx"),
              ledger::dds_save_transaction),
      command("dds_delete_transaction", Run::sync, arguments<std::int64_t>("id"), ledger::dds_delete_transaction),
      command("dds_parse_statement", Run::sync, arguments<std::vector<std::uint8_t>, std::string>("fileBytes", "bank"),
              ledger::dds_parse_statement),
      command("dds_import_statement", Run::sync,
              arguments<std::vector<ledger::DdsParsedTransaction>, std::int64_t, std::optional<std::string>>(
                  "transactions", "accountId", "rawRefSha"),
              ledger::dds_import_statement),
      command("dds_preview_statement", Run::sync,
              arguments<std::vector<std::uint8_t>, std::string, std::optional<std::uint32_t>>("fileBytes", "bank",
                                                                                               "limit"),
              ledger::dds_preview_statement),
      command("dds_statement_rows", Run::sync,
              arguments<std::string, std::uint32_t, std::optional<std::uint32_t>>("previewId", "offset", "limit"),
              ledger::dds_statement_rows),
      command("dds_import_kept_statement", Run::sync,
              arguments<std::string, std::int64_t, std::vector<ledger::StatementCategoryChoice>>("previewId", "accountId",
                                                                                                "choices"),
              ledger::dds_import_kept_statement),
      command("dds_preview_import_rows", Run::sync, arguments<std::vector<ledger::DdsImportRow>>("rows"),
              ledger::dds_preview_import_rows),
      command("dds_commit_import_rows", Run::sync,
              arguments<std::vector<ledger::DdsImportRow>, std::vector<std::uint8_t>, std::string>("rows", "fileBytes",
                                                                                                   "fileName"),
              ledger::dds_commit_import_rows),
      command("dds_clear_data", Run::sync, no_arguments, ledger::dds_clear_data),
      command("dds_get_mapping_rules", Run::sync, no_arguments, ledger::dds_get_mapping_rules),
      command("dds_save_mapping_rule", Run::sync, arguments<ledger::DdsMappingRuleRow>("rule"),
              ledger::dds_save_mapping_rule),
      command("dds_delete_mapping_rule", Run::sync, arguments<std::int64_t>("id"), ledger::dds_delete_mapping_rule),
      command("dds_reclassify_transactions", Run::sync, arguments<std::optional<bool>>("onlyUncategorized"),
              ledger::dds_reclassify_transactions),
      command("dds_get_overview", Run::sync,
              arguments<std::string, std::string, std::optional<std::string>>("dateFrom", "dateTo", "groupBy"),
              ledger::dds_get_overview),
      command("dds_get_pnl", Run::sync,
              arguments<std::string, std::string, std::optional<std::string>>("dateFrom", "dateTo", "groupBy"),
              ledger::dds_get_pnl),
      command("dds_get_accounts_overview", Run::sync,
              arguments<std::string, std::string, std::optional<std::string>>("dateFrom", "dateTo", "groupBy"),
              ledger::dds_get_accounts_overview),
      command("dds_get_open_amounts", Run::sync, arguments<std::optional<std::string>>("asOfDate"),
              ledger::dds_get_open_amounts),
      command("dds_mark_transaction_paid", Run::sync,
              arguments<std::int64_t, std::optional<std::string>>("id", "paidDate"), ledger::dds_mark_transaction_paid),

      // Vault
      command("vault_get_status", Run::sync, no_arguments, vault_get_status),
      command("vault_list_snapshots", Run::sync, no_arguments, vault_list_snapshots),
      command("vault_create_snapshot", Run::sync, arguments<vault::CreateSnapshotArgs>("args"), vault_create_snapshot),
      command("vault_delete_snapshot", Run::sync, text_id, vault_delete_snapshot),
      command("vault_verify_snapshot", Run::sync, text_id, vault_verify_snapshot),
      command("vault_restore_snapshot", Run::sync, text_id, vault_restore_snapshot),
      command("vault_integrity_check", Run::sync, no_arguments, vault_integrity_check),
      command("vault_startup_log", Run::sync, arguments<std::optional<std::uint64_t>>("limit"), vault_startup_log),
      command("vault_gc_snapshots", Run::sync, arguments<std::optional<vault::GcSnapshotsArgs>>("args"),
              vault_gc_snapshots),
      command("vault_export", Run::sync, arguments<std::optional<vault::ExportArgs>>("args"), vault_export),
      command("vault_import", Run::sync, arguments<vault::ImportArgs>("args"), vault_import),
      command("export_csv", Run::sync, arguments<std::vector<std::string>>("tables"), export_csv),

      // First start
      command("first_time_is_needed", Run::sync, no_arguments, first_time_is_needed),
      command("first_time_complete", Run::sync, no_arguments, first_time_complete),
      command("first_time_validate_path", Run::sync, arguments<std::string>("path"), no_state,
              first_time_validate_path),
      command("first_time_get_default_path", Run::sync, no_arguments, no_state, first_time_get_default_path),
      command("first_time_get_current_vault_path", Run::sync, no_arguments, first_time_get_current_vault_path),
      command("first_time_pick_directory", Run::async, no_arguments, first_time_pick_directory),
      command("first_time_finalize_setup", Run::sync, arguments<std::string>("chosenPath"), first_time_finalize_setup),

      // Recovery
      command("recovery_get_state", Run::sync, no_arguments, recovery_get_state),
      command("recovery_restore_snapshot", Run::sync, text_id, recovery_restore_snapshot),

      // Raw store
      command("raw_get_stats", Run::sync, no_arguments, raw::raw_get_stats),
      command("raw_gc_by_ttl", Run::sync, ttl_months, raw::raw_gc_by_ttl),
      command("raw_gc_orphans", Run::sync, no_arguments, raw::raw_gc_orphans),
      command("raw_get_ttl_months", Run::sync, no_arguments, raw::raw_get_ttl_months),
      command("raw_set_ttl_months", Run::sync, ttl_months, raw::raw_set_ttl_months),
      command(
          "materialize_from_raw", Run::sync,
          arguments<std::optional<std::vector<raw::TableClass>>, std::optional<std::int64_t>>("classes", "sellerId"),
          raw::materialize_from_raw),

      // Promotions
      command("sync_wb_promotions", Run::async, no_arguments, promotions::sync_wb_promotions),
      command("list_wb_promotions", Run::sync, no_arguments, promotions::list_wb_promotions),
      command("list_wb_promotion_products", Run::sync, promotion_id, promotions::list_wb_promotion_products),
      command("recompute_wb_promotion_analysis", Run::sync, promotion_id, promotions::recompute_wb_promotion_analysis),

      // Compliance
      command("sync_compliance_now", Run::async,
              arguments<std::string, std::string, std::string, std::string>("dateFromIso", "dateToIso", "dateFromYmd",
                                                                            "dateToYmd"),
              sync::refresh_compliance),
      command("list_penalties", Run::sync, date_range, compliance::list_penalties),
      command("list_warehouse_measurements", Run::sync, date_range, compliance::list_warehouse_measurements),
      command("list_deductions", Run::sync, date_range, compliance::list_deductions),
      command("list_goods_labeling", Run::sync, date_range, compliance::list_goods_labeling),
      command("list_antifraud_orders", Run::sync, date_range, compliance::list_antifraud_orders),
      command("get_compliance_summary", Run::sync, date_range, compliance::get_compliance_summary),

      // Notifications
      command("notifications_list", Run::sync, notification_page, notifications_list),
      command("notifications_unread_count", Run::sync, no_arguments, notifications_unread_count),
      command("notifications_mark_read", Run::sync, notification_ids, notifications_mark_read),
      command("notifications_dismiss", Run::sync, notification_ids, notifications_dismiss),

      // Reputation
      command("sync_reputation_now", Run::async, no_arguments, reputation::sync_reputation_now),
      command("list_reviews", Run::sync, arguments<reputation::ReviewFilter>("filter"), reputation::list_reviews),
      command("count_reviews", Run::sync, arguments<reputation::ReviewFilter>("filter"), reputation::count_reviews),
      command("get_review_details", Run::sync, text_id, reputation::get_review_details),
      command("get_reviews_summary", Run::sync, date_range, reputation::get_reviews_summary),
      command("get_rating_trend", Run::sync, date_range, reputation::get_rating_trend),
      command("get_reputation_abc", Run::sync, date_range, reputation::get_reputation_abc),
      command("list_questions", Run::sync, arguments<reputation::QuestionFilter>("filter"), reputation::list_questions),
      command("get_reputation_overview", Run::sync, no_arguments, reputation::get_reputation_overview),
      command("list_rating_history", Run::sync, arguments<std::int64_t>("days"), reputation::list_rating_history),
      command("get_reputation_polling_flag", Run::async, no_arguments, reputation::get_reputation_polling_flag),
      command("get_reputation_insights", Run::sync, date_range, reputation::get_reputation_insights),
      command("get_review_backlog", Run::sync, no_arguments, reputation::get_review_backlog),
      command("get_product_health", Run::sync, date_range, reputation::get_product_health),

      // Automatic responses
      command("get_response_rules", Run::sync, no_arguments, responses::get_response_rules),
      command("save_response_rule", Run::sync, arguments<responses::ResponseRuleRow>("rule"),
              responses::save_response_rule),
      command("delete_response_rule", Run::sync, integer_id, responses::delete_response_rule),
      command("reorder_response_rules", Run::sync, arguments<std::vector<std::int64_t>>("ids"),
              responses::reorder_response_rules),
      command("get_response_template_groups", Run::sync, no_arguments, responses::get_response_template_groups),
      command("save_response_template_group", Run::sync, arguments<responses::ResponseTemplateGroupRow>("group"),
              responses::save_response_template_group),
      command("delete_response_template_group", Run::sync, integer_id, responses::delete_response_template_group),
      command("get_response_templates", Run::sync, no_arguments, responses::get_response_templates),
      command("save_response_template", Run::sync, arguments<responses::ResponseTemplateRow>("template"),
              responses::save_response_template),
      command("delete_response_template", Run::sync, integer_id, responses::delete_response_template),
      command("list_response_queue", Run::sync, arguments<std::optional<std::string>>("status"),
              responses::list_response_queue),
      command("list_response_queue_page", Run::sync,
              arguments<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>>("status", "offset",
                                                                                                "limit"),
              responses::list_response_queue_page),
      command("count_response_queue", Run::sync, no_arguments, responses::count_response_queue),
      command("cancel_response_queue_entry", Run::sync, integer_id, responses::cancel_response_queue_entry),
      command("send_queue_entry_now", Run::sync, integer_id, responses::send_queue_entry_now),
      command("list_response_audit", Run::sync,
              arguments<std::optional<std::int64_t>, std::optional<std::int64_t>>("limit", "offset"),
              responses::list_response_audit),
      command("get_response_settings", Run::sync, no_arguments, responses::get_response_settings),
      command("save_response_settings", Run::sync, arguments<responses::ResponseSettingsRow>("settings"),
              responses::save_response_settings),
      command("preview_template", Run::sync, arguments<std::string, std::string>("template", "reviewId"),
              responses::preview_template),
      command("send_review_answer", Run::async, arguments<std::string, std::string>("reviewId", "answerText"),
              responses::send_review_answer),
      command("list_response_templates_for_group", Run::sync, arguments<std::int64_t>("groupId"),
              responses::list_response_templates_for_group),
      command("preview_bulk_queue", Run::sync, rating_range, responses::preview_bulk_queue),
      command("bulk_queue_answers", Run::sync, rating_range, responses::bulk_queue_answers),

      // Today's orders
      command("get_realtime_today", Run::async, no_arguments, realtime::get_realtime_today),

      // Logistics
      command("compute_localization_index_now", Run::sync, no_arguments, logistics::compute_localization_index_now),
      command("save_localization_snapshot", Run::sync, no_arguments, logistics::save_localization_snapshot),
      command("get_localization_history", Run::sync, arguments<std::uint32_t>("daysBack"),
              logistics::get_localization_history),
      command("list_wb_warehouses", Run::sync, no_arguments, logistics::list_wb_warehouses),
      command("simulate_localization", Run::sync, arguments<std::vector<logistics::SimulationInput>>("simulations"),
              logistics::simulate_localization),
      command("get_money_overview", Run::sync, period_days, logistics::get_money_overview),
      command("get_heatmap_rub", Run::sync, period_days, logistics::get_heatmap_rub),
      command("get_supply_plan", Run::sync, arguments<std::optional<std::uint32_t>>("windowDays"),
              logistics::get_supply_plan),
      command("get_supply_plan_page", Run::sync,
              arguments<std::optional<std::uint32_t>, std::optional<std::string>, std::optional<std::uint32_t>,
                        std::optional<std::uint32_t>>("windowDays", "filter", "offset", "limit"),
              logistics::get_supply_plan_page),
      command("get_warehouse_stock_distribution", Run::sync, arguments<std::optional<bool>>("withCells"),
              logistics::get_warehouse_stock_distribution),
      command("get_warehouse_distribution_live", Run::async, arguments<std::optional<bool>>("withCells"),
              logistics::get_warehouse_distribution_live),
      command("get_stock_cells", Run::sync,
              arguments<std::optional<std::int64_t>, std::optional<std::string>>("nmId", "officeName"),
              logistics::get_stock_cells),
      command("sync_office_stocks", Run::async, no_arguments, sync::sync_office_stocks),
      command("get_route_breakdown", Run::sync,
              arguments<std::string, std::string, std::optional<std::uint32_t>>("warehouseFo", "destinationFo",
                                                                                "periodDays"),
              logistics::get_route_breakdown),
      command("evaluate_stockouts_now", Run::sync, no_arguments, logistics::evaluate_stockouts_now),

      // Warehouse speed and regions
      command("start_warehouse_speed_refresh", Run::async, no_arguments, wb_public::start_warehouse_speed_refresh),
      command("cancel_warehouse_speed_refresh", Run::sync, no_arguments, wb_public::cancel_warehouse_speed_refresh),
      command("get_warehouse_speed_report_v2", Run::sync, arguments<std::optional<std::int64_t>>("refreshId"),
              wb_public::get_warehouse_speed_report_v2),
      command("list_warehouse_speed_refreshes", Run::sync, arguments<std::optional<std::uint32_t>>("limit"),
              wb_public::list_warehouse_speed_refreshes),
      command("get_region_demand", Run::sync, period_days, wb_public::get_region_demand),
      command("get_office_stocks_total", Run::sync, no_arguments, wb_public::get_office_stocks_total),
      command("get_region_stock_health", Run::sync, period_days, wb_public::get_region_stock_health),
      command("get_stock_per_sku_in_fo", Run::sync, arguments<std::string>("fo"), wb_public::get_stock_per_sku_in_fo),
      command("get_demand_per_sku_in_fo", Run::sync,
              arguments<std::string, std::optional<std::uint32_t>>("fo", "periodDays"),
              wb_public::get_demand_per_sku_in_fo),

      // Cash bridge
      command("compute_cash_bridge", Run::sync,
              arguments<std::optional<std::int64_t>, std::optional<double>>("scenarioId", "stressPct"),
              cash_bridge::compute_cash_bridge),
      command("suggest_wb_payouts", Run::sync,
              arguments<double, double, std::optional<std::int64_t>>("currentRub", "forWithdrawRub", "scenarioId"),
              cash_bridge::suggest_wb_payouts),
      command("suggest_wb_payouts_from_dds", Run::sync, arguments<std::optional<std::int64_t>>("scenarioId"),
              cash_bridge::suggest_wb_payouts_from_dds),
      command("cash_bridge_suggest_reserve", Run::sync, no_arguments, cash_bridge::cash_bridge_suggest_reserve),
      command("detect_recurring_now", Run::sync, no_arguments, cash_bridge::detect_recurring_now),
      command("cash_bridge_list_scenarios", Run::sync, no_arguments, cash_bridge::cash_bridge_list_scenarios),
      command("cash_bridge_save_scenario", Run::sync, arguments<cash_bridge::CashBridgeScenarioRow>("scenario"),
              cash_bridge::cash_bridge_save_scenario),
      command("cash_bridge_delete_scenario", Run::sync, arguments<std::int64_t>("id"),
              cash_bridge::cash_bridge_delete_scenario),
      command("cash_bridge_roll_forward", Run::sync, arguments<std::int64_t>("scenarioId"),
              cash_bridge::cash_bridge_roll_forward),
      command("cash_bridge_list_recurring", Run::sync, no_arguments, cash_bridge::cash_bridge_list_recurring),
      command("cash_bridge_save_recurring", Run::sync, arguments<cash_bridge::CashBridgeRecurringRow>("recurring"),
              cash_bridge::cash_bridge_save_recurring),
      command("cash_bridge_delete_recurring", Run::sync, arguments<std::int64_t>("id"),
              cash_bridge::cash_bridge_delete_recurring),
      command("cash_bridge_check_alerts", Run::sync, no_arguments, cash_bridge::cash_bridge_check_alerts),
  };
}

}  // namespace

// Returns a view of the whole table in declaration order, without copying it. The view and the
// addresses of its entries stay valid until static objects are destroyed at exit, which is what
// lets find_command hand out bare pointers. The entries are const, yet their wrappers can still be
// called, because calling a std::function is a const operation. Each call of a wrapper creates its
// own argument tuple and failure text, so one call leaves nothing behind in the entry for the
// next.
std::span<const CommandEntry> command_table() {
  // Built on the first call instead of at program start, so other static initialisers can use the
  // table without depending on the order in which source files are initialised. The language makes
  // this initialisation run once even if several threads arrive together; the others wait for it.
  // If building throws, for instance when memory runs out, the next call tries again. The vector
  // must stay const: adding an entry later could move the storage and invalidate the spans and
  // pointers already given out.
  static const std::vector<CommandEntry> table = build_table();
  // The vector converts to a span here, so only a pointer and a length are returned. The function
  // must not be changed to return the vector by value: each call would then produce a fresh copy,
  // and the addresses that find_command stores would point into a temporary that is gone once its
  // loop ends.
  return table;
}

// Finds a command by its exact name and returns null for an unknown one, so the caller must test
// the result before using it. The match is byte for byte, with no trimming or case folding:
// "get_status" gives the address of the first table entry, while "Get_Status" and an empty name
// give null. The name is needed only during the call and is not stored. The returned entry belongs
// to the table, so the caller must not delete it but may keep the pointer while the program runs.
const CommandEntry* find_command(std::string_view name) {
  // The lambda is called on the spot so that the map can be filled in a loop and still end up
  // const. It runs once, on the first lookup, and pulls command_table's own static into being if
  // nothing has done so yet. The table is thus always complete before the index and, as statics
  // are destroyed in reverse order, outlives it. Nothing that runs while the table is being built
  // may call find_command, since re-entering the initialisation of a static is undefined
  // behaviour.
  static const auto index = [] {
    // The keys are views of the names and own no text; they stay valid because the entries' names
    // refer to string literals. It also means a lookup hashes the caller's view directly, with no
    // temporary std::string. The values are pointers so that the wrappers, which can hold captured
    // data, exist only in the table.
    std::unordered_map<std::string_view, const CommandEntry*> by_name;
    // The loop variable has to be a reference: with a copy, &entry would be the address of a local
    // that dies after each pass, and every pointer in the index would dangle. emplace does not
    // replace an existing key, so if two rows had the same name, the earlier would be found and
    // the later could be reached only by walking command_table. No check reports such a repeat,
    // which is why names have to be kept unique by hand.
    for (const CommandEntry& entry : command_table()) by_name.emplace(entry.name, &entry);
    // The finished map becomes the const static above and is not changed again. Later lookups only
    // read it, so several threads can search at the same time without a lock. A command registered
    // while the program runs would break that, and would need both its own synchronisation and
    // storage whose addresses do not move.
    return by_name;
  }();
  // find leaves the map as it is when the name is missing. The subscript operator would insert an
  // empty entry for every unknown name, and does not compile on a const map anyway; at() would
  // throw, whereas an unknown name is an ordinary result here. The cost is one hash and, on
  // average, a constant number of comparisons, however many rows the table has.
  const auto found = index.find(name);
  // The end iterator must be ruled out before second is read, since dereferencing it is undefined.
  // A null result therefore means just one thing, that no row has this name, because each stored
  // pointer is the address of a real entry. Running the entry, and honouring its run mode, is left
  // to the caller.
  return found == index.end() ? nullptr : found->second;
}

}  // namespace quillon::app
