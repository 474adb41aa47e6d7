// The localization index over lists of orders: the coefficient table's strict bounds, exception
// warehouses, what cannot be classified and its warnings, and the what-if simulation's lines.

#include "app/logistics/localization.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quillon::logistics {
namespace {

// The names the tests resolve districts against. A warehouse that is not listed counts as unknown,
// "Астана" counts as abroad because its district is "Зарубеж", and "Подольск 3 СГТ" is the one
// whose orders the report treats as exceptions.
const WarehouseDistrictMap warehouses{
    {"Коледино", "ЦФО"}, {"Казань", "ПФО"}, {"Подольск 3 СГТ", "ЦФО"}, {"Краснодар", "ЮФО"}, {"Астана", "Зарубеж"}};
const analytics::AbcClasses no_classes;
const analytics::SkuNames no_names;
const LocalizationLookups lookups{warehouses, no_classes, no_names};

// `count` orders of `nm_id` from `warehouse` to `destination`.
void add(std::vector<OrderRoute>& routes, int count, std::int64_t nm_id, std::string_view warehouse,
         std::string_view destination) {
  // Routes are appended in call order, which the tests of row order and of past buyer districts
  // depend on. A count of 0 adds nothing, as sku_with_share needs for 0 of 20 and 20 of 20.
  for (int i = 0; i < count; ++i) routes.push_back({nm_id, warehouse, destination});
}

// One SKU with `local` of `total` orders local.
std::vector<OrderRoute> sku_with_share(int local, int total) {
  std::vector<OrderRoute> routes;
  add(routes, local, 1, "Коледино", "ЦФО");
  add(routes, total - local, 1, "Коледино", "ПФО");
  return routes;
}

LocalizationReport report_of(const std::vector<OrderRoute>& routes) {
  // The last date comes back as the report's computed_for_date.
  return compute_localization_index(routes, lookups, "at", "2026-09-15", "2026-12-15");
}

// With no orders to average over, the index falls back to 1.0 and the lists stay empty; the single
// warning is what tells this default from a computed 1.0.
TEST(LocalizationIndex, NoOrdersGiveTheNeutralIndex) {
  const LocalizationReport report = report_of({});
  EXPECT_EQ(report.localization_index, 1.0);
  EXPECT_EQ(report.distribution_index_pct, 0);
  EXPECT_EQ(report.total_orders, 0u);
  EXPECT_TRUE(report.per_sku.empty() && report.per_warehouse.empty() && report.heatmap.empty());
  EXPECT_EQ(report.warnings, std::vector<std::string>{"Нет данных за период — ИЛ по умолчанию 1.0"});
  EXPECT_EQ(report.computed_for_date, "2026-12-15");
}

TEST(LocalizationIndex, BoundsOfTheCoefficientTableAreStrict) {
  struct Case {
    int local, total;
    double ktr, krp;
  };
  // A share that equals a bound belongs to the better band. 1 of 20 is 5% and gets 1.95 rather
  // than the 2.00 of 0%; 11 of 20 is 55% and still has a krp of 2.00, while 3 of 5 is exactly 60%
  // and has none. 95% and 100% share the last band.
  const Case cases[] = {
      {0, 20, 2.00, 2.50}, {1, 20, 1.95, 2.45}, {4, 10, 1.30, 2.10}, {11, 20, 0.97, 2.00},
      {3, 5, 0.95, 0},     {19, 20, 0.50, 0},   {20, 20, 0.50, 0},
  };
  for (const Case& c : cases) {
    const LocalizationReport report = report_of(sku_with_share(c.local, c.total));
    ASSERT_EQ(report.per_sku.size(), 1u);
    EXPECT_EQ(report.per_sku[0].ktr, c.ktr) << c.local << "/" << c.total;
    EXPECT_EQ(report.per_sku[0].krp_pct, c.krp) << c.local << "/" << c.total;
    // With a single SKU the order-weighted average is that SKU's own coefficient.
    EXPECT_EQ(report.localization_index, c.ktr) << c.local << "/" << c.total;
  }
}

TEST(LocalizationIndex, ExceptionOrdersCountWithTheNeutralCoefficient) {
  std::vector<OrderRoute> routes = sku_with_share(4, 10);
  // The same SKU gets these two orders, yet its row below still shows 10 orders and a 40% share:
  // exceptions enter the totals, not the SKU's own figures.
  add(routes, 2, 1, "Подольск 3 СГТ", "ПФО");
  const LocalizationReport report = report_of(routes);
  EXPECT_EQ(report.total_orders, 12u);
  EXPECT_EQ(report.exception_orders, 2u);
  EXPECT_EQ(report.localization_index, 1.25);  // (1.30 × 10 + 2) / 12
  // 2.10 × 10 / 12: the exception orders add nothing to the sum but stay in the divisor.
  EXPECT_EQ(report.distribution_index_pct, 1.75);
  ASSERT_EQ(report.per_sku.size(), 1u);
  EXPECT_EQ(report.per_sku[0].orders, 10u);
  EXPECT_EQ(report.per_sku[0].local_share_pct, 40);
  // 1.30 × 10 / 12, rounded to four decimals. The other 2 / 12 of the index comes from the
  // exception orders, so the SKU rows alone do not add up to it.
  EXPECT_EQ(report.per_sku[0].contribution_to_il, 1.0833);
}

TEST(LocalizationIndex, TheSouthAreaIsLocalAndCentreToVolgaIsNot) {
  std::vector<OrderRoute> routes;
  // ЮФО to СКФО is local although the two districts differ. Destinations may be full names, as
  // here, or the short forms of the other tests; the heatmap shows the short form.
  add(routes, 1, 1, "Краснодар", "Северо-Кавказский федеральный округ");
  add(routes, 1, 2, "Коледино", "Приволжский федеральный округ");
  const LocalizationReport report = report_of(routes);
  ASSERT_EQ(report.heatmap.size(), 2u);
  EXPECT_EQ(report.heatmap[0].destination_fo, "СКФО");
  EXPECT_TRUE(report.heatmap[0].is_local);
  EXPECT_EQ(report.heatmap[1].destination_fo, "ПФО");
  EXPECT_FALSE(report.heatmap[1].is_local);
  EXPECT_EQ(report.local_orders, 1u);
  EXPECT_EQ(report.local_share_pct, 50);
}

TEST(LocalizationIndex, UnclassifiedOrdersAreNamedInTheWarnings) {
  std::vector<OrderRoute> routes;
  // Eight orders but seven distinct names, since "Склад Б" comes twice. They are given unsorted
  // because the warning must sort them, list the first five and count the other two.
  for (const char* name : {"Склад Ж", "Склад Б", "Склад Е", "Склад А", "Склад Г", "Склад В", "Склад Д", "Склад Б"}) {
    add(routes, 1, 1, name, "ЦФО");
  }
  const LocalizationReport unresolved = report_of(routes);
  EXPECT_EQ(unresolved.localization_index, 1.0);
  EXPECT_EQ(unresolved.distribution_index_pct, 0);
  // When nothing could be classified, the second warning explains the default index, and the one
  // about too few orders is not added.
  EXPECT_EQ(unresolved.warnings, (std::vector<std::string>{
                                     "Неизвестные склады (7) — заказы пропущены: Склад А, Склад Б, Склад В, Склад Г, Склад Д и ещё 2",
                                     "Ни один заказ не удалось классифицировать — ИЛ по умолчанию 1.0"}));

  // The new routes join the eight unresolved ones, so the first warning must come out unchanged. A
  // destination of blanks counts as missing.
  add(routes, 2, 1, "Коледино", " ");
  add(routes, 3, 1, "Астана", "ЦФО");
  // One order short of the 100 at which the last warning disappears.
  add(routes, 99, 1, "Коледино", "ЦФО");
  EXPECT_EQ(report_of(routes).warnings,
            (std::vector<std::string>{
                "Неизвестные склады (7) — заказы пропущены: Склад А, Склад Б, Склад В, Склад Г, Склад Д и ещё 2",
                "2 заказа без региона получателя — пропущены",
                "3 заказа с зарубежных складов — исключены из ИЛ (расчёт по РФ-логистике)",
                "Недостаточно данных для надёжного ИЛ — 99 заказов за период (рекомендуется ≥ 100)"}));
  add(routes, 1, 1, "Коледино", "ЦФО");
  EXPECT_EQ(report_of(routes).warnings.size(), 3u);  // 100 classified: enough data
}

// Every row here has one local order, so nothing but the input order can rank them. The ids 7, 5,
// 6 are neither ascending nor descending, so sorting by id would show.
TEST(LocalizationIndex, RowsWithEqualKeysKeepTheirFirstSeenOrder) {
  std::vector<OrderRoute> routes;
  add(routes, 1, 7, "Казань", "ПФО");
  add(routes, 1, 5, "Коледино", "ЦФО");
  add(routes, 1, 6, "Краснодар", "ЮФО");
  const LocalizationReport report = report_of(routes);
  std::vector<std::int64_t> skus;
  for (const auto& row : report.per_sku) skus.push_back(row.nm_id);
  EXPECT_EQ(skus, (std::vector<std::int64_t>{7, 5, 6}));
  EXPECT_EQ(report.per_warehouse[0].office_name, "Казань");
  EXPECT_EQ(report.heatmap[2].warehouse_fo, "ЮФО");
}

TEST(LocalizationSimulation, LinesThatChangeNothingSayWhy) {
  std::vector<OrderRoute> routes;
  add(routes, 10, 1, "Коледино", "ПФО");
  const SimulationInput lines[] = {{1, "Казань", 0}, {2, "Казань", 5}};
  // Ten orders over 91 days are about 3.3 a month, which the closing line gives as 3.
  const LocalizationSimulation simulation = simulate_localization_impact(routes, lookups, lines, 60.0, 91);
  EXPECT_EQ(simulation.baseline_il, 2.0);
  EXPECT_EQ(simulation.projected_il, 2.0);
  EXPECT_EQ(simulation.savings_per_month_rub, 0);
  // Each skipped line leaves its reason in input order, and the summary of volume and cost comes
  // last.
  EXPECT_EQ(simulation.assumptions, (std::vector<std::string>{
                                        "SKU 1 — пропущен (additional_orders = 0)",
                                        "SKU 2 нет в истории за период — симуляция пропущена",
                                        "Расчёт исходит из 3 заказов/мес и логистики 60 ₽/заказ"}));
}

TEST(LocalizationSimulation, LinesOfOneSkuAddUpAndFollowItsPastDistricts) {
  std::vector<OrderRoute> routes;
  add(routes, 5, 1, "Коледино", "ПФО");
  add(routes, 5, 1, "Коледино", "ЦФО");
  // Each line takes the SKU's past buyer districts from its first route on: ПФО×3, then ПФО×5 and
  // ЦФО×2, so 8 of the 10 orders added through Казань are local.
  const SimulationInput lines[] = {{1, "Казань", 3}, {1, "Казань", 7}};
  // The added orders change the index but not the monthly volume: the ten past orders over 30 days
  // remain 10 a month.
  const LocalizationSimulation simulation = simulate_localization_impact(routes, lookups, lines, 60.5, 30);
  EXPECT_EQ(simulation.baseline_il, 1.0);    // 5 of 10 local
  // The 5 orders that were local plus 8 of the 10 added make 65%, whose coefficient is 0.92.
  EXPECT_EQ(simulation.projected_il, 0.92);  // 13 of 20 local
  EXPECT_EQ(simulation.savings_per_month_rub, 48.4);  // 10 a month × 60.5 × 0.08: the cost is not cut
  EXPECT_EQ(simulation.assumptions[0], "SKU 1: +3 заказа через «Казань»");
  EXPECT_EQ(simulation.assumptions[1], "SKU 1: +7 заказов через «Казань»");
  // The text shows the cost without its fraction, while the savings above use the full 60.5; with
  // 60 they would be 48.
  EXPECT_EQ(simulation.assumptions[2], "Расчёт исходит из 10 заказов/мес и логистики 60 ₽/заказ");

  // An added warehouse that does not resolve leaves the indices as they were.
  const SimulationInput unknown[] = {{1, "Склад Марс", 10}};
  // A period of 0 days must give 0 orders a month instead of a division by zero.
  const LocalizationSimulation unchanged = simulate_localization_impact(routes, lookups, unknown, 60, 0);
  EXPECT_EQ(unchanged.projected_il, unchanged.baseline_il);
  EXPECT_EQ(unchanged.assumptions.back(), "Расчёт исходит из 0 заказов/мес и логистики 60 ₽/заказ");
}

}  // namespace
}  // namespace quillon::logistics
