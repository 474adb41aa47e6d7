// The paid against the ideal logistics fee: the baseline's cases, the report, heat map and route
// breakdown of the worked charges O, and the refused arguments.

#include "app/logistics/overspend.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

// Warehouses map to short district names, while deliveries may give the destination in full. The
// report writes the short form for both ends.
const WarehouseDistrictMap warehouses{{"Коледино", "ЦФО"}, {"Астана", "Зарубеж"}};

// Коледино lies in ЦФО and the destination is the same district in full, so each such delivery
// counts as local and can be a baseline sample if its fee is usable.
LogisticsDelivery local_delivery(double fee) {
  return {101, "Коледино", fee, "Центральный федеральный округ"};
}

// Takes the baseline from the very deliveries it then measures, so adding or changing a local fee
// can shift the ideal as well as the paid sum.
LogisticsOverspendReport overspend_of(const std::vector<LogisticsDelivery>& deliveries) {
  const LogisticsBaseline baseline = average_local_tariff(deliveries, warehouses);
  return compute_logistics_overspend(deliveries, baseline, warehouses, "2026-11-15", "2026-12-15", baseline.source);
}

const std::string zonal_warning =
    "База «идеальной» логистики взята зональной константой — локальных доставок в кабинете мало. Оценка перерасхода "
    "грубая.";

// With a total of zero, neither the unknown-route warning nor the nothing-attributed one appears;
// only the zonal warning remains. The whole text is compared, so field order and the 0.0 form of
// the sums count too.
TEST(LogisticsOverspend, NoDeliveriesGiveTheZoneConstantAlone) {
  const std::string written = json::write(overspend_of({})).value();
  EXPECT_EQ(written,
            R"({"period_from":"2026-11-15","period_to":"2026-12-15","total_klog_paid":0.0,"total_klog_ideal":0.0,)"
            R"("overspend":0.0,"deliveries_total":0,"deliveries_classified":0,"deliveries_unknown_route":0,)"
            R"("overspend_by_sku":[],"overspend_by_route":[],"baseline_source":{"kind":"zonal_fallback"},"warnings":[")" +
                zonal_warning + R"("]})");
}

// Pins the threshold from both sides: four usable local fees still fall back to the zonal
// constant, and the fifth switches to their average.
TEST(LogisticsOverspend, FiveUsableLocalFeesMakeTheBaseline) {
  std::vector<LogisticsDelivery> four{local_delivery(50), local_delivery(60), local_delivery(55),
                                      local_delivery(45)};
  const LogisticsOverspendReport zonal = overspend_of(four);
  EXPECT_TRUE(std::holds_alternative<ZonalFallback>(zonal.baseline_source));
  ASSERT_EQ(zonal.overspend_by_route.size(), 1u);
  // Paid is 50 + 60 + 55 + 45 = 210 and the ideal is 300, or 75 for each delivery. The overspend
  // of -90 shows that a negative result is kept, not cut to zero.
  EXPECT_EQ(json::write(zonal.overspend_by_route[0]).value(),
            R"({"warehouse_fo":"ЦФО","destination_fo":"ЦФО","route_class":"local","deliveries":4,"klog_paid":210.0,)"
            R"("klog_ideal":300.0,"overspend":-90.0})");

  // Neither a negative nor a non-finite fee is a sample.
  four.push_back(local_delivery(-1));
  // The list now has six entries but still four usable samples, so the source stays zonal.
  four.push_back(local_delivery(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(std::holds_alternative<ZonalFallback>(average_local_tariff(four, warehouses).source));

  // The mean is 500.01 / 5 = 100.002, which is rounded to 100.0 for each delivery. The ideal is
  // therefore 500.0 and one kopeck of overspend remains; an unrounded mean would leave none.
  const std::vector<LogisticsDelivery> five{local_delivery(100), local_delivery(100),
                                            local_delivery(100), local_delivery(100),
                                            local_delivery(100.01)};
  const LogisticsBaseline baseline = average_local_tariff(five, warehouses);
  EXPECT_EQ(json::write(baseline.source).value(), R"({"kind":"empirical","local_sample_count":5})");
  EXPECT_EQ(baseline.ideal_per_delivery, 100.0);
  const LogisticsOverspendReport report = overspend_of(five);
  EXPECT_EQ(report.total_klog_ideal, 500.0);
  // Exact equality holds only because the result is rounded: 500.01 - 500.0 in doubles is not the
  // same value as 0.01.
  EXPECT_EQ(report.overspend, 0.01);
  EXPECT_TRUE(report.warnings.empty());
}

// A delivery without a destination district is counted but takes no part in the sums. The three
// warnings are compared in order, with the zonal one last, as there is no local sample either.
TEST(LogisticsOverspend, NothingAttributedSaysSo) {
  const LogisticsOverspendReport report = overspend_of({{101, "Коледино", 70, std::nullopt}});
  EXPECT_EQ(report.deliveries_unknown_route, 1u);
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{"Маршрут не определён у 1 из 1 доставки — она не вошла в расчёт перерасхода (нет "
                                      "данных о регионе получателя).",
                                      "Не удалось атрибутировать ни одной доставки — перерасход равен 0 за неимением "
                                      "данных.",
                                      zonal_warning}));
}

// ЮФО with the North Caucasus and ДВФО with Siberia each count as one area, so the first two
// deliveries are local although their districts differ. The other three have no route: a warehouse
// mapped to Зарубеж, one absent from the map, and a destination of Зарубеж. That gives 2
// classified and 3 unknown.
TEST(LogisticsOverspend, RoutesOfOneAreaAreLocalAndUnknownPlacesHaveNoRoute) {
  const WarehouseDistrictMap south{{"Краснодар", "ЮФО"}, {"Хабаровск", "ДВФО"}, {"Астана", "Зарубеж"}};
  const std::vector<LogisticsDelivery> deliveries{
      {1, "Краснодар", 10, "Северо-Кавказский федеральный округ"},
      {1, "Хабаровск", 10, "Сибирский федеральный округ"},
      {1, "Астана", 10, "ЦФО"},
      {1, "Склад Марс", 10, "ЦФО"},
      {1, "Краснодар", 10, "Зарубеж"},
  };
  const LogisticsBaseline baseline = average_local_tariff(deliveries, south);
  const LogisticsOverspendReport report =
      compute_logistics_overspend(deliveries, baseline, south, "f", "t", baseline.source);
  EXPECT_EQ(report.deliveries_classified, 2u);
  EXPECT_EQ(report.deliveries_unknown_route, 3u);
  // Being in one area does not merge routes: each pair of districts keeps its own row.
  ASSERT_EQ(report.overspend_by_route.size(), 2u);
  EXPECT_EQ(report.overspend_by_route[0].route_class, RouteClass::local);
  EXPECT_EQ(report.overspend_by_route[1].route_class, RouteClass::local);
}

class OverspendCommandsTest : public test::LogisticsTest {};

// Nine charges split into seven classified, one without a route and one with an unusable fee. The
// fragment goes into fmt::format as an argument, so its braces are not doubled as those of the
// format string are.
const std::string o_warnings =
    R"("warnings":["Маршрут не определён у 1 из 9 доставок — она не вошла в расчёт перерасхода (нет данных о регионе )"
    R"(получателя).","1 доставка с некорректной стоимостью логистики пропущена."])";
// Five local charges of 250 in total make an ideal of 50 each. The two transfers then have an
// ideal of 100 against 250 paid, an overspend of 150, and come before the local route with 0.
const std::string o_routes =
    R"([{"warehouse_fo":"ЦФО","destination_fo":"СФО","route_class":"transfer","deliveries":2,"klog_paid":250.0,)"
    R"("klog_ideal":100.0,"overspend":150.0},{"warehouse_fo":"ЦФО","destination_fo":"ЦФО","route_class":"local",)"
    R"("deliveries":5,"klog_paid":250.0,"klog_ideal":250.0,"overspend":0.0}])";

// Called without arguments, the command covers the period from 30 days ago to today. The seven
// classified charges cost 500 against 7 × 50 = 350, hence the 150.
TEST_F(OverspendCommandsTest, TheOverviewOfTheWorkedCharges) {
  add_data_set_o();
  EXPECT_EQ(ok("get_money_overview"),
            fmt::format(R"({{"period_from":"{}","period_to":"{}","total_klog_paid":500.0,"total_klog_ideal":350.0,)"
                        R"("overspend":150.0,"deliveries_total":9,"deliveries_classified":7,"deliveries_unknown_route":1,)"
                        R"("overspend_by_sku":[{{"nm_id":202,"deliveries":2,"klog_paid":250.0,"klog_ideal":100.0,)"
                        R"("overspend":150.0}},{{"nm_id":101,"deliveries":5,"klog_paid":250.0,"klog_ideal":250.0,)"
                        R"("overspend":0.0}}],"overspend_by_route":{},)"
                        R"("baseline_source":{{"kind":"empirical","local_sample_count":5}},{}}})",
                        local_day(-30), local_day(), o_routes, o_warnings));
  // An explicit null for periodDays gives the same 30-day period as leaving it out, and the heat
  // map repeats the overview's routes and totals.
  EXPECT_EQ(ok("get_heatmap_rub", R"({"periodDays":null})"),
            fmt::format(R"({{"period_from":"{}","period_to":"{}","routes":{},"total_klog_paid":500.0,)"
                        R"("total_klog_ideal":350.0,"overspend":150.0,)"
                        R"("baseline_source":{{"kind":"empirical","local_sample_count":5}},"deliveries_classified":7,)"
                        R"("deliveries_unknown_route":1,{}}})",
                        local_day(-30), local_day(), o_routes, o_warnings));
}

TEST_F(OverspendCommandsTest, ThePeriodEndsTodayAndStartsTheDaysBefore) {
  add_data_set_o();
  // s5 is dated 30 days ago and s7 today; a two-day period keeps s7 of them.
  EXPECT_TRUE(ok("get_money_overview", R"({"periodDays":29})").contains(R"("deliveries_total":8,)"));
  // Zero is a valid period that means today alone, which leaves a single charge of the nine.
  EXPECT_TRUE(ok("get_money_overview", R"({"periodDays":0})").contains(R"("deliveries_total":1,)"));
  // The largest u32 parses as an argument and is then refused by the period check in the command's
  // own words. A value of -1 fails earlier, while the arguments are parsed, so its message names
  // the argument and command.
  EXPECT_EQ(refused("get_money_overview", R"({"periodDays":4294967295})"), "Неверное значение periodDays: 4294967295");
  EXPECT_EQ(refused("get_heatmap_rub", R"({"periodDays":-1})"),
            "invalid args `periodDays` for command `get_heatmap_rub`: invalid value: integer `-1`, expected u32");
}

// The order of the drops matters. By the second call both tables are gone, yet the error names the
// warehouse directory, which shows that it is read before the charges.
TEST_F(OverspendCommandsTest, ReadFailuresCarryTheirPrefix) {
  run("DROP TABLE financial_reports");
  EXPECT_EQ(refused("get_money_overview"), "Ошибка чтения логистических удержаний: no such table: financial_reports");
  run("DROP TABLE wb_warehouse_geo");
  EXPECT_EQ(refused("get_heatmap_rub"), "Ошибка загрузки справочника складов: no such table: wb_warehouse_geo");
}

TEST_F(OverspendCommandsTest, TheBreakdownOfOneRoute) {
  add_data_set_o();
  // The destination is given in full and answered as СФО, while the routes and destinations lists
  // keep the text stored with the orders.
  EXPECT_EQ(ok("get_route_breakdown", R"({"warehouseFo":"ЦФО","destinationFo":"Сибирский федеральный округ"})"),
            fmt::format(R"({{"warehouse_fo":"ЦФО","destination_fo":"СФО","period_from":"{}","period_to":"{}",)"
                        R"("total_orders":2,"is_local":false,"routes":[{{"warehouse":"Коледино",)"
                        R"("destination_oblast":"Сибирский федеральный округ","orders":2}}],)"
                        R"("warehouses":[{{"warehouse":"Коледино","orders":2,"share_pct":100.0}}],)"
                        R"("destinations":[{{"destination_oblast":"Сибирский федеральный округ","orders":2,)"
                        R"("share_pct":100.0}}]}})",
                        local_day(-30), local_day()));
  // The bare adjective Центральный is accepted as a district name too. Six orders are counted here
  // against five local charges in o_routes, because the breakdown counts orders and does not
  // depend on a usable fee.
  const std::string local = ok("get_route_breakdown", R"({"warehouseFo":"Центральный","destinationFo":"ЦФО"})");
  EXPECT_TRUE(local.contains(R"("total_orders":6,"is_local":true,)")) << local;
  // Two different districts of one area are reported as local even when no order matches. An empty
  // result gives empty lists, with no shares to compute, and a period of zero days has the same
  // date at both ends.
  EXPECT_EQ(ok("get_route_breakdown", R"({"warehouseFo":"ЮФО","destinationFo":"СКФО","periodDays":0})"),
            fmt::format(R"({{"warehouse_fo":"ЮФО","destination_fo":"СКФО","period_from":"{0}","period_to":"{0}",)"
                        R"("total_orders":0,"is_local":true,"routes":[],"warehouses":[],"destinations":[]}})",
                        local_day()));
}

// The order from Коледино falls out because its warehouse is in ЦФО, which leaves three. Казань
// has two of them and Казань СГТ one, so the second share is 100 / 3.
TEST_F(OverspendCommandsTest, TheBreakdownSharesItsOrdersOut) {
  add_orders({{1, "Казань", "Приволжский федеральный округ"}, {1, "Казань СГТ", "ПФО"},
              {2, "Казань", "Приволжский федеральный округ"}, {3, "Коледино", "ПФО"}});
  const auto breakdown = json::read<RouteBreakdown>(
      ok("get_route_breakdown", R"({"warehouseFo":"ПФО","destinationFo":"ПФО"})"), json::Use::stored_data);
  ASSERT_TRUE(breakdown);
  EXPECT_EQ(breakdown->total_orders, 3u);
  ASSERT_EQ(breakdown->warehouses.size(), 2u);
  EXPECT_EQ(breakdown->warehouses[0].warehouse, "Казань");
  EXPECT_DOUBLE_EQ(breakdown->warehouses[1].share_pct, 100.0 / 3.0);  // not rounded
  ASSERT_EQ(breakdown->destinations.size(), 2u);
  // Destinations are grouped by their stored text, so ПФО and the full name of the same district
  // stay separate rows, the larger one first.
  EXPECT_EQ(breakdown->destinations[1].destination_oblast, "ПФО");
  EXPECT_EQ(breakdown->routes.size(), 2u);
}

// With the order tables gone any read of them fails, so a district or period error proves that the
// check came first. The cases also fix the order of the checks: warehouse district, then
// destination, then period. The first payload has both districts wrong and reports the warehouse;
// the last is valid and reaches the failing read.
TEST_F(OverspendCommandsTest, UnknownDistrictsAreRefusedBeforeAnyRead) {
  run("DROP TABLE order_route_days; DROP TABLE orders_geo");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"warehouseFo":"Марс","destinationFo":"Луна"})", "Неизвестный ФО склада: Марс"},
      {R"({"warehouseFo":"ЦФО","destinationFo":"Луна"})", "Неизвестный ФО получателя: Луна"},
      {R"({"warehouseFo":"ЦФО","destinationFo":"ЦФО","periodDays":4294967295})",
       "Неверное значение periodDays: 4294967295"},
      {R"({"warehouseFo":"ЦФО","destinationFo":"ЦФО"})", "Ошибка чтения заказов: no such table: orders_geo"},
  };
  for (const auto& [payload, error] : cases) EXPECT_EQ(refused("get_route_breakdown", payload), error) << payload;
}

}  // namespace
}  // namespace quillon::logistics
