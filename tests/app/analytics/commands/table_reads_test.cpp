// The thin table reads through the command table: the keys of their rows and records on one stored
// row of each table, their argument errors, and the storage error of a missing table.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::analytics {
namespace {

using app::testing::InvokeHarness;

// The keys of the first object in `body`, in their order, joined by ",".
std::string first_object_keys(std::string_view body) {
  // Scanning starts at the first brace, so an array of rows works as well as a single object, and
  // a body without any object gives an empty string. For `[{"a":"x","b":[{"c":1}]}]` the result is
  // `a,b`.
  std::string keys;
  int depth = 0;
  bool in_string = false;
  std::size_t string_start = 0;
  for (std::size_t at = body.find('{'); at < body.size(); ++at) {
    const char c = body[at];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote doesn't end the string.
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        in_string = false;
        // A string is a key only when a colon follows directly, which relies on JSON written
        // without spaces. Depth 1 keeps out the keys of nested objects.
        if (depth == 1 && at + 1 < body.size() && body[at + 1] == ':') {
          if (!keys.empty()) keys += ',';
          keys += body.substr(string_start, at - string_start);
        }
      }
    } else if (c == '"') {
      in_string = true;
      string_start = at + 1;
    } else if (c == '{' || c == '[') {
      // Arrays deepen the level just as objects do, so the objects inside a member's array lie at
      // depth 3.
      ++depth;
    } else if (c == '}' || c == ']') {
      // The first object is complete here, and later rows of the array are not looked at.
      if (--depth == 0) break;
    }
  }
  return keys;
}

std::size_t occurrences(std::string_view body, std::string_view text) {
  std::size_t count = 0;
  // The search moves on by one character, so overlapping matches count separately: "aa" is found
  // twice in "aaa". The text must not be empty, since an empty one matches at every position.
  for (auto at = body.find(text); at != std::string_view::npos; at = body.find(text, at + 1)) ++count;
  return count;
}

// The constructor fills the tables with one row each, and the tests then read them through the
// harness. Both work on the same database, so a row stored or a table dropped through the fixture
// is seen by the next command.
class TableReadsTest : public test::AnalyticsStoreTest {
 protected:
  TableReadsTest() {
    harness.state().db = shared_db();
    CampaignStatRow stat;
    stat.date = "2024-05-02";
    stat.advert_id = 11;
    stat.nm_id = 7;
    test::ok(upsert_campaign_stat(db(), std::vector<CampaignStatRow>{stat}));
    // The two dates differ on purpose to the tests: the period of get_analytics is matched against
    // the business date, so a period that starts on 05-03 doesn't find this row.
    AnalyticsRow funnel;
    funnel.date = "2024-05-03";
    funnel.business_date = "2024-05-02";
    funnel.nm_id = 7;
    funnel.metric = "openCard";
    test::ok(upsert_analytics_value(db(), std::vector<AnalyticsRow>{funnel}));
    StockPlanRow snapshot;
    snapshot.date = "2024-05-02";
    snapshot.nm_id = 7;
    snapshot.stock_count = 10;
    test::ok(upsert_stocks_products(db(), std::vector<StockPlanRow>{snapshot}));
    StockSizeOfficeRow size;
    size.date = "2024-05-02";
    size.nm_id = 7;
    test::ok(upsert_stock_size_office(db(), std::vector<StockSizeOfficeRow>{size}));
    // These three tables are filled with plain SQL in one call. The product and the day are the
    // same as in the rows above, so the May period covers them all.
    run("INSERT INTO known_skus (nm_id, product_name) VALUES (7, 'A');"
        "INSERT INTO orders (date, nm_id, total_price, is_cancel) VALUES ('2024-05-02', 7, 100, 0);"
        "INSERT INTO orders_geo (date, nm_id, srid, total_price, is_cancel, warehouse, country_name) "
        "VALUES ('2024-05-02', 7, 's1', 100, 0, 'Коледино', 'Россия')");
  }

  InvokeHarness harness;
};

constexpr std::string_view may = R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31"})";

TEST_F(TableReadsTest, EachReadAnswersItsRowsWithTheirKeysInOrder) {
  struct Case {
    std::string_view command;
    std::string_view arguments;
    std::string_view keys;
  };
  // The keys are compared as one joined string, so a renamed, added or moved member fails the
  // case. For the pattern and geography answers, which are single objects, only the outer members
  // are listed.
  const Case cases[] = {
      {"get_campaign_stats", may,
       "date,advert_id,nm_id,nm_name,views,clicks,ctr,cpc,atbs,orders,cr,shks,sum,sum_price"},
      {"get_analytics", may, "date,business_date,nm_id,brand,vendor_code,subject_name,subject_id,period,metric,value"},
      {"get_stocks_products", may,
       "date,nm_id,product_name,subject_name,brand_name,vendor_code,stock_count,stock_sum,orders_count,orders_sum,"
       "buyout_count,buyout_sum,buyout_percent,orders_per_day,days_left,days_till_order,supply_plan,buyout_rate_30d,"
       "adjusted_orders_per_day,return_processing_days"},
      {"get_stocks_sizes_offices", may,
       "date,nm_id,product_name,brand_name,size_name,chrt_id,region_name,office_id,office_name,orders_count,"
       "orders_sum,buyout_count,buyout_sum,buyout_percent,stock_count,stock_sum,sale_rate_days,"
       "avg_stock_turnover_days,lost_orders_count,lost_buyouts_count,avg_orders,to_client_count,orders_count_office,"
       "orders_sum_office,buyout_count_office,buyout_sum_office,buyout_percent_office,stock_count_office,"
       "stock_sum_office,sale_rate_days_office,avg_stock_turnover_days_office,lost_orders_count_office,"
       "lost_buyouts_count_office,avg_orders_office,to_client_count_office"},
      {"get_metrics_help", "{}", "metric,title,description,formula,interpretation"},
      {"get_unique_skus", "{}", "nm_id,name"},
      {"get_orders_dt_stats", may, "by_hour,by_weekday,by_day_of_month"},
      {"get_geo_hierarchy", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country"})",
       "level,parent,buckets,total_buckets,has_children,warehouses,total_warehouses"},
  };
  for (const Case& c : cases) {
    const auto answer = harness.invoke(c.command, c.arguments);
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.body;
    EXPECT_EQ(first_object_keys(answer.body), c.keys) << c.command;
  }
}

TEST_F(TableReadsTest, RowsOfThePeriodOnlyAndTheirValues) {
  // The stored column is `product_name`, but the answer calls it `name`.
  EXPECT_EQ(harness.invoke("get_unique_skus").body, R"([{"nm_id":7,"name":"A"}])");
  EXPECT_EQ(harness.invoke("get_campaign_stats", R"({"dateFrom":"2024-06-01","dateTo":"2024-06-30"})").body, "[]");
  EXPECT_EQ(harness.invoke("get_analytics", R"({"dateFrom":"2024-05-03","dateTo":"2024-05-31"})").body, "[]");

  const auto stocks = harness.invoke("get_stocks_products", may).body;
  EXPECT_EQ(occurrences(stocks, R"("nm_id":7)"), 1u) << stocks;
  // The lone snapshot gives no buyout rate for thirty days, and the answer says so with null
  // instead of leaving the member out or writing zero.
  EXPECT_NE(stocks.find(R"("buyout_rate_30d":null)"), std::string::npos) << stocks;

  const auto help = harness.invoke("get_metrics_help").body;
  // This is the exact number of help entries, so adding or removing one means changing it here.
  EXPECT_EQ(occurrences(help, R"("metric":)"), 68u);
  EXPECT_TRUE(help.starts_with(R"([{"metric":"AddToCartPercent",)")) << help.substr(0, 80);

  const auto patterns = harness.invoke("get_orders_dt_stats", may).body;
  // One order is stored, yet every hour, weekday and day of the month has its entry, so empty ones
  // are answered too. The opening quote in `"day":` keeps it from matching inside `"weekday":`.
  EXPECT_EQ(occurrences(patterns, R"("hour":)"), 24u);
  EXPECT_EQ(occurrences(patterns, R"("weekday":)"), 7u);
  EXPECT_EQ(occurrences(patterns, R"("day":)"), 31u);
}

TEST_F(TableReadsTest, TheCampaignIdsAreThoseOfThePeriodsStatisticsAscendingEachOnce) {
  std::vector<CampaignStatRow> stats;
  // Campaign 30 has three rows in May, two of them on one day that differ only in `app_type`, and
  // is stored before 4, so neither repeats nor insertion order may show. Campaigns 2 and 1 lie one
  // day outside either end of the month. Campaign 11 comes from the constructor.
  for (const auto& [date, advert_id, app_type, nm_id] : {std::tuple{"2024-05-02", 30, 1, 7}, {"2024-05-02", 30, 2, 7},
                                                         {"2024-05-09", 4, 1, 8}, {"2024-05-31", 30, 1, 9},
                                                         {"2024-04-30", 2, 1, 7}, {"2024-06-01", 1, 1, 7}}) {
    CampaignStatRow stat;
    stat.date = date;
    stat.advert_id = advert_id;
    stat.app_type = app_type;
    stat.nm_id = nm_id;
    stats.push_back(stat);
  }
  test::ok(upsert_campaign_stat(db(), stats));
  EXPECT_EQ(harness.invoke("get_campaign_ids", may).body, "[4,11,30]");
  // The same ids are gathered from the full list of statistics, so the short read is held to the
  // rows it stands for.
  auto listed = list_campaign_stats(db(), "2024-05-01", "2024-05-31");
  ASSERT_TRUE(listed);
  std::set<std::int64_t> distinct;
  for (const auto& row : *listed) distinct.insert(row.advert_id);
  EXPECT_EQ(distinct, (std::set<std::int64_t>{4, 11, 30}));
  EXPECT_EQ(harness.invoke("get_campaign_ids", R"({"dateFrom":"2024-07-01","dateTo":"2024-07-31"})").body, "[]");
}

TEST_F(TableReadsTest, AbsentOrNullOptionalArgumentsSelectTheSame) {
  struct Case {
    std::string_view command;
    std::string_view with_null;
    std::string_view without;
  };
  const Case cases[] = {
      {"get_orders_dt_stats", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","skuId":null})", may},
      {"get_geo_hierarchy", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country","parent":null})",
       R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country"})"},
      {"get_geo_hierarchy",
       R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country","skuId":null,"parent":null})",
       R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country"})"},
  };
  for (const Case& c : cases) {
    const auto with_null = harness.invoke(c.command, c.with_null);
    ASSERT_TRUE(with_null.ok) << with_null.body;
    // Whole bodies are compared, so the case holds whatever the stored rows are, as long as null
    // and absence select the same ones.
    EXPECT_EQ(with_null.body, harness.invoke(c.command, c.without).body) << c.with_null;
  }
  const auto geo =
      harness.invoke("get_geo_hierarchy", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country"})");
  EXPECT_TRUE(
      geo.body.starts_with(R"({"level":"country","parent":null,"buckets":[{"name":"Россия","orders_count":1,)"))
      << geo.body;
}

TEST_F(TableReadsTest, ArgumentErrorsNameTheFirstBadKeyAndReachNoStore) {
  struct Case {
    std::string_view command;
    std::string_view arguments;
    std::string_view error_start;
  };
  // In the third case both dates are bad and only `dateFrom` is named. Null is refused for a
  // required date, although an optional argument accepts it, and a product of 5.5 is an error
  // instead of being rounded.
  const Case cases[] = {
      {"get_campaign_stats", R"({"dateFrom":"2024-05-01"})",
       "invalid args `dateTo` for command `get_campaign_stats`: command get_campaign_stats missing required key "
       "dateTo"},
      {"get_analytics", R"({"dateTo":"2024-05-31"})",
       "invalid args `dateFrom` for command `get_analytics`: command get_analytics missing required key dateFrom"},
      {"get_stocks_products", R"({"dateFrom":5,"dateTo":null})",
       "invalid args `dateFrom` for command `get_stocks_products`: "},
      {"get_stocks_sizes_offices", R"({"dateFrom":"2024-05-01","dateTo":null})",
       "invalid args `dateTo` for command `get_stocks_sizes_offices`: "},
      {"get_orders_dt_stats", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","skuId":5.5})",
       "invalid args `skuId` for command `get_orders_dt_stats`: invalid type: floating point `5.5`"},
      {"get_geo_hierarchy", may,
       "invalid args `level` for command `get_geo_hierarchy`: command get_geo_hierarchy missing required key level"},
      {"get_geo_hierarchy", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country","parent":3})",
       "invalid args `parent` for command `get_geo_hierarchy`: "},
  };
  // Taken after the constructor's inserts, so any later difference would come from the refused
  // commands.
  const auto changes_before = integer("SELECT total_changes()");
  for (const Case& c : cases) {
    const auto answer = harness.invoke(c.command, c.arguments);
    EXPECT_FALSE(answer.ok) << c.command << " " << c.arguments;
    EXPECT_TRUE(answer.body.starts_with(c.error_start)) << c.command << " " << c.arguments << ": " << answer.body;
  }
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
}

TEST_F(TableReadsTest, AMissingTableAnswersTheDatabaseError) {
  struct Case {
    std::string_view command;
    std::string_view arguments;
    std::string_view table;
  };
  const Case cases[] = {
      {"get_campaign_stats", may, "campaign_stats"},
      {"get_analytics", may, "analytics"},
      {"get_stocks_products", may, "stocks_products"},
      {"get_stocks_sizes_offices", may, "stocks_sizes_offices"},
      {"get_metrics_help", "{}", "metrics_help"},
      {"get_unique_skus", "{}", "known_skus"},
      {"get_orders_dt_stats", may, "orders"},
      {"get_geo_hierarchy", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","level":"country"})", "orders_geo"},
  };
  for (const Case& c : cases) {
    // Tables dropped for earlier cases stay gone, so each error must name the command's own table
    // even though others are already missing. A command that first read one of those would fail
    // its case with the wrong name.
    run("DROP TABLE " + std::string(c.table));
    const auto answer = harness.invoke(c.command, c.arguments);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.body, "Ошибка: no such table: " + std::string(c.table)) << c.command;
  }
}

}  // namespace
}  // namespace quillon::analytics
