#pragma once
// The creation statements of the marketplace and analytics tables, each followed by its indexes.

#include <string_view>

namespace quillon::db::schema {

extern const std::string_view normalized_metrics_ddl;
extern const std::string_view orders_ddl;
extern const std::string_view orders_geo_ddl;
extern const std::string_view financial_reports_ddl;
extern const std::string_view campaign_stats_ddl;
extern const std::string_view stocks_products_ddl;
extern const std::string_view stocks_sizes_offices_ddl;
extern const std::string_view analytics_ddl;
extern const std::string_view supplies_ddl;
extern const std::string_view known_skus_ddl;

}  // namespace quillon::db::schema
