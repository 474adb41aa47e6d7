#pragma once
// The creation statements of the settings, help, sync-log and chart-event tables, each followed by
// the indexes created with it.

#include <string>
#include <string_view>

namespace quillon::db::schema {

extern const std::string_view global_constants_ddl;
extern const std::string_view plan_values_ddl;
extern const std::string_view sync_log_ddl;
extern const std::string_view metrics_help_ddl;
extern const std::string_view chart_events_ddl;
extern const std::string_view event_skus_ddl;
extern const std::string_view event_campaigns_ddl;

// The key whose presence in the stored definition marks a current `product_attributes`.
inline constexpr std::string_view product_attributes_key = "UNIQUE(nm_id, attribute_key, date, wb_supply_id)";

// "CREATE TABLE IF NOT EXISTS <name>" with the current columns and key of `product_attributes`;
// `with_seller_id` adds the seller column that a migrated file carries, after `wb_supply_id`.
std::string product_attributes_ddl(std::string_view name, bool with_seller_id);

// Created after the table is known to have its current columns, never in the creation batch.
extern const std::string_view product_attributes_indexes;

}  // namespace quillon::db::schema
