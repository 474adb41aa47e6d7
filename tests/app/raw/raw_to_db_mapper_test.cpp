// The mappers from decoded answers to table rows.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/raw/raw_to_db_mapper.h"
#include "core/time/rfc3339.h"

namespace quillon::app {
namespace {

// The line id equals the article, so a row can be traced back to its line. The two prices differ,
// 990.5 and 1, to show which of them the order takes.
market::WBDetailReportItem report_line(const char* doc_type, std::optional<std::string> order_dt, std::int64_t nm_id) {
  market::WBDetailReportItem line;
  line.rrd_id = nm_id;
  line.doc_type_name = doc_type;
  line.order_dt = std::move(order_dt);
  line.nm_id = nm_id;
  line.subject_name = "Платья";
  line.brand_name = "Бренд";
  line.barcode = "460";
  line.quantity = 1;
  line.retail_price_withdisc_rub = 990.5;
  line.retail_amount = 1;
  line.office_name = "Коледино";
  line.site_country = "Россия";
  return line;
}

TEST(MapSalesToOrdersByDate, KeepsSaleLinesWithAnOrderDayInReportOrder) {
  const std::vector<market::WBDetailReportItem> lines = {
      report_line("Продажа", "2024-05-02T10:00:00", 1),
      report_line("Возврат", "2024-05-02T10:30:00", 2),
      report_line("Продажа", std::nullopt, 3),
      report_line("Продажа", "2024-05-02T11:00:00", 4),
      report_line("Продажа", "2024-05", 5),
      // The tenth byte falls inside "й": no row, and the run goes on.
      report_line("Продажа", "2024-05-0й:00", 6),
      report_line("Продажа корректировка", "2024-05-03", 7),
  };
  // As mapped for the report table, as the stored lines are read back.
  const auto by_date = raw::map_sales_to_orders_by_date(raw::map_financial_rows(lines).rows);
  ASSERT_EQ(by_date.size(), 2u);
  const auto& day = by_date.at("2024-05-02");
  // The return and the undated line stood between 1 and 4 in the report; dropping them leaves the
  // order of the rest as it was.
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day[0].nm_id, 1);
  EXPECT_EQ(day[1].nm_id, 4);
  const analytics::OrderRow& row = day[0];
  // The subject fills three columns, the product name, the category and the subject. The total is
  // the discounted retail price of 990.5, and the office and country become the warehouse and
  // region. A sale has an empty cancel date and is not cancelled.
  EXPECT_EQ(row, (analytics::OrderRow{"2024-05-02", 1, "Платья", 1, 990.5, "Коледино", "Россия", "Платья", "Платья",
                                      "Бренд", "460", "sale", "", false}));
  // This line's order_dt is a bare ten-character day, which is enough without a time.
  EXPECT_EQ(by_date.at("2024-05-03").front().nm_id, 7);
}

TEST(OrderGeoDay, KeepsOrdersDatedInsideTheRange) {
  // Both ends belong to the range, and days are compared rather than times: 2024-05-31T23:59:59 is
  // inside, although as a text it sorts after "2024-05-31".
  const std::pair<std::string_view, std::string_view> may{"2024-05-01", "2024-05-31"};
  const struct {
    std::optional<std::string> date;
    bool row_in_may;
  } cases[] = {
      {"2024-05-01T00:10:00", true}, {"2024-05-31T23:59:59", true}, {"2024-06-01T00:00:00", false},
      {"2024-04-30T23:59:59", false}, {"2024-05", false},          {std::nullopt, false},
      {"2024-05-0й:00", false},
  };
  // The second check below tells usable days by length, which works for this list only: the full
  // timestamps have 19 bytes, and the cut-off and Cyrillic texts have 7 and 14.
  for (const auto& c : cases) {
    market::WBOrdersItem order;
    order.date = c.date;
    EXPECT_EQ(raw::order_geo_day(order, may).has_value(), c.row_in_may) << c.date.value_or("none");
    // Without a range every order with a usable day has one.
    EXPECT_EQ(raw::order_geo_day(order).has_value(), c.date && c.date->size() >= 19) << c.date.value_or("none");
  }
  market::WBOrdersItem order;
  order.date = "2024-05-02T10:00:00";
  // The prices differ so that the total_price of 5 below can only be the discounted one; the
  // order's own totalPrice of 9 is not used.
  order.priceWithDisc = 5;
  order.totalPrice = 9;
  order.srid = "s-1";
  EXPECT_EQ(raw::order_geo_day(order, may), "2024-05-02");
  const auto row = raw::map_orders_geo_row(order);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->date, "2024-05-02");
  EXPECT_EQ(row->total_price, 5);
  EXPECT_EQ(row->srid, "s-1");
}

// The keys of the rows a list gave, and how many records it left out.
using Mapped = std::pair<std::vector<std::string>, std::size_t>;

// Reduces the rows of any table to their keys, in order, and the number left out, so that lists of
// different row types fit one table of cases.
template <class Row, class KeyOf>
Mapped keys_of(const raw::KeyedRows<Row>& keyed, KeyOf key_of) {
  std::vector<std::string> keys;
  for (const Row& row : keyed.rows) keys.push_back(key_of(row));
  return {keys, keyed.left_out_without_key};
}

market::WBDetailReportItem line_of(std::optional<std::int64_t> rrd_id) {
  market::WBDetailReportItem line;
  line.rrd_id = rrd_id;
  line.rr_dt = "2024-05-02";
  return line;
}

market::WBOrdersItem order_of(std::optional<std::string> date, std::optional<std::string> srid) {
  market::WBOrdersItem order;
  order.date = std::move(date);
  order.srid = std::move(srid);
  return order;
}

market::AnalyticsData record_of(std::map<std::string, std::string> dimensions) {
  market::AnalyticsData record;
  record.dimensions = std::move(dimensions);
  return record;
}

market::StockProductData product_of(std::int64_t nm_id) {
  market::StockProductData product;
  product.nmID = nm_id;
  return product;
}

TEST(KeyedRows, ARecordWithoutTheKeyItIsStoredUnderGivesNoRowAndIsCounted) {
  const std::string day = "2024-05-02T10:00:00";
  const auto nm_id = [](const auto& row) { return std::to_string(row.nm_id); };
  // Each case holds a function, run only in the loop at the end. Those that capture day and nm_id
  // hold them by reference, so both must stay declared ahead of the table and outlive the loop.
  const struct {
    std::string_view what;
    std::function<Mapped()> mapped;
    Mapped expected;
  } cases[] = {
      // A present 0 is the answer's own line id; only an absent one is lacking.
      {"finance lines",
       [] {
         const std::vector lines{line_of(7), line_of(std::nullopt), line_of(0), line_of(std::nullopt)};
         return keys_of(raw::map_financial_rows(lines), [](const auto& row) { return std::to_string(row.rrd_id); });
       },
       {{"7", "0"}, 2}},
      // An order without a usable day is no order of the table at all: neither a row nor counted.
      {"orders",
       [&] {
         // A missing and an empty srid both count as no key, which makes 2. The undated order
         // lacks an srid as well, but it is turned away by its day before it reaches add, so it
         // does not make the count 3.
         const std::vector orders{order_of(day, "a"), order_of(day, std::nullopt), order_of(day, ""),
                                  order_of(std::nullopt, std::nullopt), order_of(day, "b")};
         raw::KeyedRows<analytics::OrderGeoRow> mapped;
         for (const auto& order : orders) {
           if (raw::order_geo_day(order)) mapped.add(raw::map_orders_geo_row(order));
         }
         return keys_of(mapped, [](const auto& row) { return row.srid; });
       },
       {{"a", "b"}, 2}},
      {"analytics rows",
       [&] {
         // No nm_id, "0" and "x" all leave the article at 0, which is taken as no key, so three
         // are left out. A negative number is a key like any other.
         const std::vector records{record_of({{"nm_id", "5"}}), record_of({}), record_of({{"nm_id", "0"}}),
                                   record_of({{"nm_id", "x"}}), record_of({{"nm_id", "-3"}})};
         return keys_of(raw::map_analytics_rows(records, "2024-05-02"), nm_id);
       },
       {{"5", "-3"}, 3}},
      {"stock products",
       [&] {
         const std::vector products{product_of(5), product_of(0), product_of(6)};
         return keys_of(raw::map_stock_product_rows(products, "2024-05-02"), nm_id);
       },
       {{"5", "6"}, 1}},
      {"known articles",
       [&] {
         // The two products without an article are counted one by one, not once for their shared
         // 0.
         const std::vector products{product_of(0), product_of(5), product_of(0)};
         return keys_of(raw::map_known_sku_rows(products, "2024-05-02 10:00:00"), nm_id);
       },
       {{"5"}, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mapped(), c.expected) << c.what;
}

TEST(MapCampaignStatsRows, OneRowPerProductOfEveryAppOfEveryDay) {
  market::CampaignStat campaign;
  campaign.advertId = 55;
  // The second date is 21:00 on May 1 in UTC, so a conversion would put all six rows on one day.
  for (const char* date : {"2024-05-01T23:30:00Z", "2024-05-02T00:00:00+03:00"}) {
    market::DayStat day;
    day.date = date;
    market::AppStat app;
    app.appType = 32;
    for (std::int64_t nm = 1; nm <= 3; ++nm) {
      market::NmStat stat;
      stat.nmId = nm;
      stat.name = "Товар " + std::to_string(nm);
      stat.views = 100 * nm;
      stat.sum = 1.5 * static_cast<double>(nm);
      app.nms.push_back(stat);
    }
    day.apps.push_back(app);
    campaign.days.push_back(day);
  }
  // A campaign whose only day has no apps adds no rows and does not stop the others.
  market::CampaignStat empty;
  empty.days.resize(1);
  const std::vector<market::CampaignStat> campaigns = {campaign, empty};
  const auto rows = raw::map_campaign_stats_rows(campaigns);
  // Two days, one app each and three products each make six rows. They follow the nesting of the
  // answer, so index 3 is the first product of the second day and index 5 its last.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].date, "2024-05-01");
  EXPECT_EQ(rows[3].date, "2024-05-02");  // the day as written, in the answer's own zone
  EXPECT_EQ(rows[5].nm_id, 3);
  EXPECT_EQ(rows[5].advert_id, 55);
  EXPECT_EQ(rows[5].app_type, 32);
  EXPECT_EQ(rows[5].nm_name, "Товар 3");
  EXPECT_EQ(rows[5].views, 300);
  EXPECT_EQ(rows[5].sum, 4.5);
}

TEST(MapCampaignStatsRows, ADayWithAnOffsetIsStoredUnderItsOwnDay) {
  // The statistics come through the reader instead of being built by hand, so the date's half
  // second and offset have to survive the reading as well as the mapping.
  const auto campaigns = market::read_campaign_stats(
      R"([{"advertId":1,"atbs":0,"canceled":0,"clicks":0,"cpc":0,"cr":0,"ctr":0,"orders":0,"shks":0,"sum":0,)"
      R"("sum_price":0,"views":0,"days":[{"atbs":0,"canceled":0,"clicks":0,"cpc":0,"cr":0,"ctr":0,"orders":0,)"
      R"("shks":0,"sum":0,"sum_price":0,"views":0,"date":"2026-12-12T02:30:00.5+05:00","apps":[{"appType":1,)"
      R"("atbs":0,"canceled":0,"clicks":0,"cpc":0,"cr":0,"ctr":0,"orders":0,"shks":0,"sum":0,"sum_price":0,)"
      R"("views":0,"nms":[{"atbs":0,"canceled":0,"clicks":0,"cpc":0,"cr":0,"ctr":0,"orders":0,"shks":0,"sum":0,)"
      R"("sum_price":0,"views":0,"name":"n","nmId":7}]}]}]}])");
  ASSERT_TRUE(campaigns.has_value()) << campaigns.error().text();
  const auto rows = raw::map_campaign_stats_rows(*campaigns);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].date, "2026-12-12");  // not 2026-12-11, its day in UTC
}

TEST(MapAnalyticsRow, ReadsDimensionsAndDatesTheSyncWay) {
  market::AnalyticsData record;
  record.metric = market::AnalyticsMetric::AvgPriceDynamics;
  record.value = 7.25;
  // 22:30 in UTC is already May 2 in zones from +02:00 on; the row's date stays May 1, while its
  // business date is simply the day passed in.
  record.date = *time::parse_rfc3339("2024-05-01T22:30:00+00:00");
  // A number with trailing letters is not cut short: "12a" gives 0, not 12. A plus or minus sign
  // is read, and an absent period becomes "selected".
  const struct {
    std::map<std::string, std::string> dimensions;
    std::int64_t nm_id;
    std::string period;
  } cases[] = {
      {{{"nm_id", "12a"}}, 0, "selected"},
      {{{"nm_id", "+12"}, {"period", "past"}}, 12, "past"},
      {{{"nm_id", "-3"}}, -3, "selected"},
      {{}, 0, "selected"},
  };
  for (const auto& c : cases) {
    record.dimensions = c.dimensions;
    // The single-record mapper gives a row even when the article is 0; leaving such rows out is
    // the work of map_analytics_rows.
    const analytics::AnalyticsRow row = analytics::map_analytics_row(record, "2024-05-02");
    EXPECT_EQ(row.nm_id, c.nm_id);
    EXPECT_EQ(row.period, c.period);
    EXPECT_EQ(row.date, "2024-05-01");
    EXPECT_EQ(row.business_date, "2024-05-02");
    EXPECT_EQ(row.metric, "AvgPriceDynamics");
  }
}

TEST(MapFinancialRow, AbsentFieldsTakeTheColumnDefaults) {
  market::WBDetailReportItem bare;
  // The line id is the one field that must be present: without it there is no row, and taking the
  // value out of the optional below would be undefined.
  bare.rrd_id = 1;
  const analytics::FinancialReportRow row = *raw::map_financial_row(bare);
  // An absent report type becomes 1, not the 0 that the other numbers checked here fall back to.
  EXPECT_EQ(row.report_type, 1);
  EXPECT_EQ(row.penalty, 0.0);
  EXPECT_EQ(row.srid, "");
  market::WBDetailReportItem line;
  line.report_type = 2;
  line.penalty = 12.5;
  line.srid = "s1";
  line.rrd_id = 77;
  line.doc_type_name = "Продажа";
  const analytics::FinancialReportRow filled = *raw::map_financial_row(line);
  EXPECT_EQ(filled.report_type, 2);
  EXPECT_EQ(filled.penalty, 12.5);
  EXPECT_EQ(filled.srid, "s1");
  EXPECT_EQ(filled.rrd_id, 77);
  EXPECT_EQ(filled.doc_type_name, "Продажа");
}

TEST(MapSupplyRow, NeedsASupplyIdAndLeavesWhatTheListLacksAbsent) {
  // A supply without a supplyID gives no row; a preorder number alone is not tried here.
  EXPECT_EQ(raw::map_supply_row({}), std::nullopt);
  market::WBSupply supply;
  supply.supplyID = 42;
  supply.statusID = 5;
  supply.boxTypeID = 2;
  supply.factDate = "2024-05-02T10:00:00+03:00";
  supply.phone = "+7 900";
  const auto row = raw::map_supply_row(supply);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->wb_supply_id, 42);
  EXPECT_EQ(row->wb_preorder_id, std::nullopt);
  EXPECT_EQ(row->status_id, 5);
  EXPECT_EQ(row->box_type_id, 2);
  // Absence takes two forms in this row. Texts such as the creation date, warehouse name and notes
  // become empty and the total quantity becomes 0, while the preorder, supply date, warehouse id
  // and acceptance cost stay absent, so that unknown is not stored as a value.
  EXPECT_EQ(row->create_date, "");
  EXPECT_EQ(row->supply_date, std::nullopt);
  EXPECT_EQ(row->fact_date, "2024-05-02T10:00:00+03:00");
  EXPECT_EQ(row->warehouse_id, std::nullopt);
  EXPECT_EQ(row->warehouse_name, "");
  EXPECT_EQ(row->acceptance_cost, std::nullopt);
  EXPECT_EQ(row->total_quantity, 0);
  EXPECT_EQ(row->notes, "");
  supply.preorderID = 9;
  EXPECT_EQ(raw::map_supply_row(supply)->wb_preorder_id, 9);
}

}  // namespace
}  // namespace quillon::app
