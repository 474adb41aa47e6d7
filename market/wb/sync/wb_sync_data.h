#pragma once
// What one synchronisation run gathers from the marketplace before it computes and writes its
// tables. A default-constructed container is empty. The synchronisations add the members they alone
// fill and read.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "market/records/advertising/full_stats.h"
#include "market/records/analytics_data.h"
#include "market/records/report_tasks/paid_storage_item.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/stocks/stocks_sizes.h"

namespace quillon::market {

// One planned value, as the plans table gives it.
struct SyncPlanValue {
  std::string date;    // "%Y-%m-%d"
  std::string metric;  // the plan metric, such as "plan_units"
  std::int64_t product_id = 0;
  double value = 0;
};

struct WbSyncData {
  std::vector<AnalyticsData> analytics;
  std::vector<StockProductData> stock_products;
  std::vector<CampaignStat> campaign_stats;
  std::vector<WBPaidStorageItem> paid_storage;
  std::string date;  // "%Y-%m-%d": the day the run computes its metrics for
  std::vector<SyncPlanValue> plans;
  std::map<std::int64_t, StocksSizesData> sizes_by_product;  // by nm_id, in ascending order
};

}  // namespace quillon::market
