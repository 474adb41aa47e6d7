// The JSON form of a stock plan row as the stock table reads it: twenty members in order, integers
// without a decimal point, the shortest numbers, null for what is not finite or not known.

#include <gtest/gtest.h>

#include <limits>

#include "app/analytics/store/stocks_products.h"
#include "core/json/json.h"

namespace quillon::analytics {
namespace {

TEST(StockPlanRowJson, MembersInOrderWithNullForTheUnknown) {
  StockPlanRow row{.date = "2025-01-06", .nm_id = 7, .product_name = "Платье", .subject_name = "Платья",
                   .brand_name = "Б", .vendor_code = "V-1", .stock_count = 12, .stock_sum = 12.5};
  row.days_left = 9999;
  row.days_till_order = 9985;
  row.return_processing_days = 14;
  EXPECT_EQ(json::write(row).value(),
            R"({"date":"2025-01-06","nm_id":7,"product_name":"Платье","subject_name":"Платья","brand_name":"Б",)"
            R"("vendor_code":"V-1","stock_count":12,"stock_sum":12.5,"orders_count":0,"orders_sum":0.0,)"
            R"("buyout_count":0,"buyout_sum":0.0,"buyout_percent":0.0,"orders_per_day":0.0,"days_left":9999.0,)"
            R"("days_till_order":9985.0,"supply_plan":0.0,"buyout_rate_30d":null,"adjusted_orders_per_day":0.0,)"
            R"("return_processing_days":14.0})");

  row.supply_plan = std::numeric_limits<double>::quiet_NaN();
  row.buyout_rate_30d = 0.5;
  const std::string written = json::write(row).value();
  EXPECT_NE(written.find(R"("supply_plan":null,"buyout_rate_30d":0.5,)"), std::string::npos) << written;
}

}  // namespace
}  // namespace quillon::analytics
