// The advertising statistics summed over app types and the funnel values at their latest fetch.

#include <vector>

#include <gtest/gtest.h>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "core/json/json.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

using Stats = std::vector<CampaignStatRow>;

// Rows go in through the upserts and come back through the listings, which do more than return
// them. Campaign statistics are stored per app type and listed as one sum per day, campaign,
// product and name, with ratios worked out from the sums. Funnel values are stored per fetch day
// and listed by business day, the latest fetch winning. The row helpers fix most key fields, so
// two rows share a key unless an argument sets them apart.
CampaignStatRow stat(std::int64_t app_type, std::string nm_name, std::int64_t views, std::int64_t clicks,
                     std::int64_t orders, double sum) {
  CampaignStatRow row;
  row.date = "2024-03-01";
  row.advert_id = 10;
  row.app_type = app_type;
  row.nm_id = 5;
  row.nm_name = std::move(nm_name);
  row.views = views;
  row.clicks = clicks;
  row.ctr = 99;  // stored ratios are never summed
  row.orders = orders;
  row.shks = orders;
  row.sum = sum;
  return row;
}

TEST_F(AnalyticsStoreTest, CampaignRowsAreSummedOverAppTypesWithRatiosFromTheSums) {
  // Together the rows have 400 views, 40 clicks, 8 orders and a spend of 200. That gives a CTR of
  // 40 / 400 = 10 %, a CPC of 200 / 40 = 5 and a CR of 8 / 40 = 20 %. Averaging the two rows' own
  // CTRs of 20 % and 6.7 % would give about 13.3 %.
  auto first = stat(1, "X", 100, 20, 3, 80);
  first.atbs = 1;
  first.sum_price = 400;
  auto second = stat(2, "X", 300, 20, 5, 120);
  second.atbs = 2;
  second.sum_price = 800;
  ok(upsert_campaign_stat(db(), Stats{first, second}));

  const auto listed = ok(list_campaign_stats(db(), "2024-03-01", "2024-03-01"));
  ASSERT_EQ(listed.size(), 1u);
  // A summed row belongs to no single app type, so it carries 0, and the JSON below leaves the
  // field out.
  EXPECT_EQ(listed[0].app_type, 0);
  EXPECT_EQ(json::write(listed[0]).value(),
            R"({"date":"2024-03-01","advert_id":10,"nm_id":5,"nm_name":"X","views":400,"clicks":40,"ctr":10.0,)"
            R"("cpc":5.0,"atbs":3,"orders":8,"cr":20.0,"shks":8,"sum":200.0,"sum_price":1200.0})");
}

TEST_F(AnalyticsStoreTest, CampaignRatiosWithoutDivisorsAreZero) {
  struct Case {
    const char* name;
    CampaignStatRow row;
    double ctr, cpc, cr;
  };
  // Each ratio falls to 0 on its own divisor. Without views CTR is 0, yet 4 clicks still give 8 /
  // 4 = 2 and 1 / 4 = 25 %. Without clicks both CPC and CR lose their divisor.
  const Case cases[] = {
      {"no views", stat(1, "X", 0, 4, 1, 8), 0.0, 2.0, 25.0},
      {"no clicks", stat(1, "X", 10, 0, 1, 8), 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    run("DELETE FROM campaign_stats");
    ok(upsert_campaign_stat(db(), Stats{c.row}));
    const auto listed = ok(list_campaign_stats(db(), "2024-03-01", "2024-03-01"));
    ASSERT_EQ(listed.size(), 1u) << c.name;
    EXPECT_EQ(listed[0].ctr, c.ctr) << c.name;
    EXPECT_EQ(listed[0].cpc, c.cpc) << c.name;
    EXPECT_EQ(listed[0].cr, c.cr) << c.name;
  }
}

TEST_F(AnalyticsStoreTest, CampaignRowsOfAnotherNameStayApartAndRepeatedKeysAreReplaced) {
  ok(upsert_campaign_stat(db(), Stats{stat(1, "X", 1, 1, 1, 1), stat(2, "Y", 1, 1, 1, 1)}));
  // This has the key of the first row, so its 7 views replace the 1 and are not added to it.
  ok(upsert_campaign_stat(db(), Stats{stat(1, "X", 7, 1, 1, 1)}));
  // Read from the table itself, because the listing hides the app type.
  EXPECT_EQ(rows("SELECT app_type, nm_name, views FROM campaign_stats ORDER BY app_type"),
            (std::vector<std::string>{"1|X|7", "2|Y|1"}));
  EXPECT_EQ(ok(list_campaign_stats(db(), "2024-03-01", "2024-03-01")).size(), 2u);
  // A range whose start lies after its end lists nothing and is not an error.
  EXPECT_TRUE(ok(list_campaign_stats(db(), "2024-03-02", "2024-03-01")).empty());
}

// The first date is the day of the fetch, the second the day the value describes; the listings
// filter on the second.
AnalyticsRow funnel(std::string fetched, std::string business_day, double value) {
  AnalyticsRow row;
  row.date = std::move(fetched);
  row.business_date = std::move(business_day);
  row.nm_id = 5;
  row.metric = "ordersCount";
  row.value = value;
  return row;
}

TEST_F(AnalyticsStoreTest, FunnelValuesComeFromTheLatestFetchOfTheirBusinessDay) {
  // The first two rows describe the same day, and the one fetched on 5 March wins. The third was
  // fetched on 1 March but describes 29 February, so it stays out of the range asked for.
  ok(upsert_analytics_value(db(), std::vector<AnalyticsRow>{funnel("2024-03-02", "2024-03-01", 1),
                                                            funnel("2024-03-05", "2024-03-01", 2),
                                                            funnel("2024-03-01", "2024-02-29", 3)}));
  const auto listed = ok(list_latest_analytics(db(), "2024-03-01", "2024-03-01"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(json::write(listed[0]).value(),
            R"({"date":"2024-03-05","business_date":"2024-03-01","nm_id":5,"brand":"","vendor_code":"",)"
            R"("subject_name":"","subject_id":0,"period":"selected","metric":"ordersCount","value":2.0})");
  // Both fetch days lie in this range, but no business day does.
  EXPECT_TRUE(ok(list_latest_analytics(db(), "2024-03-02", "2024-03-05")).empty());
}

TEST_F(AnalyticsStoreTest, FunnelUpsertReplacesValueAndLabels) {
  auto row = funnel("2024-03-02", "2024-03-01", 1);
  ok(upsert_analytics_value(db(), std::vector<AnalyticsRow>{row}));
  // Value and labels change while the key stays the same. If a label were part of the key, the
  // second upsert would add a row and the listing would no longer equal just this one.
  row.value = 4;
  row.brand = "B";
  row.vendor_code = "V";
  row.subject_name = "S";
  row.subject_id = 8;
  ok(upsert_analytics_value(db(), std::vector<AnalyticsRow>{row}));
  EXPECT_EQ(ok(list_latest_analytics(db(), "2024-03-01", "2024-03-01")), std::vector<AnalyticsRow>{row});
}

// Keeps the business day at 2024-03-01, the one day listed_day() asks for.
AnalyticsRow value_row(std::string fetched, std::string period, std::string metric, double value) {
  AnalyticsRow row = funnel(std::move(fetched), "2024-03-01", value);
  row.period = std::move(period);
  row.metric = std::move(metric);
  return row;
}

// "period|metric|value|fetch day" of every row listed for 2024-03-01.
std::vector<std::string> listed_day(db::Database& database) {
  std::vector<std::string> lines;
  for (const AnalyticsRow& row : ok(list_latest_analytics(database, "2024-03-01", "2024-03-01"))) {
    // The cast drops the decimals, so it suits only the whole values used here.
    lines.push_back(row.period + "|" + row.metric + "|" + std::to_string(static_cast<int>(row.value)) + "|" + row.date);
  }
  return lines;
}

TEST_F(AnalyticsStoreTest, StockReportCountsReadUnderTheirOwnPeriodBesideTheFunnels) {
  // The funnel's own counts of the day, fetched on the day itself.
  const std::vector<AnalyticsRow> funnel_rows{value_row("2024-03-01", "selected", "OrderCount", 19),
                                              value_row("2024-03-01", "selected", "CartCount", 34)};
  struct Case {
    const char* name;
    std::vector<AnalyticsRow> stock_rows;
    std::vector<std::string> listed;
  };
  // The period is part of what a value is matched on: the later "stocks" count of 100 stands
  // beside the funnel's 19 and does not displace it. Within one period the latest fetch wins for
  // each metric separately, so 21 takes over from 19 while CartCount, which was not fetched again,
  // keeps its value of 1 March.
  const Case cases[] = {
      {"stored under their own period",
       {value_row("2024-03-03", "stocks", "StocksMp", 50), value_row("2024-03-03", "stocks", "OrderCount", 100),
        value_row("2024-03-03", "stocks", "BuyoutCount", 150)},
       {"selected|CartCount|34|2024-03-01", "selected|OrderCount|19|2024-03-01", "stocks|BuyoutCount|150|2024-03-03",
        "stocks|OrderCount|100|2024-03-03", "stocks|StocksMp|50|2024-03-03"}},
      // Without a StocksMp beside it a later "selected" count is the funnel's own, fetched again.
      {"a later funnel fetch", {value_row("2024-03-03", "selected", "OrderCount", 21)},
       {"selected|CartCount|34|2024-03-01", "selected|OrderCount|21|2024-03-03"}},
  };
  for (const Case& c : cases) {
    // Without this the "stocks" rows of the first case would still be listed in the second.
    run("DELETE FROM analytics");
    ok(upsert_analytics_value(db(), funnel_rows));
    ok(upsert_analytics_value(db(), c.stock_rows));
    EXPECT_EQ(listed_day(db()), c.listed) << c.name;
  }
}

}  // namespace
}  // namespace quillon::analytics::test
