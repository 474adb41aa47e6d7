// The localization commands on the worked orders L: the report of the last 91 days, the simulation
// with its argument forms, and the failures of the reads.

#include "app/logistics/localization_commands.h"

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

class LocalizationCommandsTest : public test::LogisticsTest {};

// The figures can be checked by hand. SKU 202 adds 10 × 1.65 / 19 = 0.8684 and SKU 101 adds 5 ×
// 0.72 / 19 = 0.1895; the 4 exception orders count at 1, adding 0.2105 without a row of their own,
// and the sum is 1.2684. The distribution index is 10 × 2.3 / 19 = 1.2105, and the local share 10
// / 19 = 52.63%.
TEST_F(LocalizationCommandsTest, TheReportOfTheWorkedOrders) {
  add_data_set_l();
  // The raw strings need the delimiter j because a warehouse name ends in a bracket followed by a
  // quote, which would close a plain raw string. Braces are doubled for fmt; the four single pairs
  // take the time stamp, the day, the start 91 days back and the day again.
  const std::string expected = fmt::format(
      R"j({{"computed_at":"{}","computed_for_date":"{}","period_start":"{}","period_end":"{}",)j"
      R"j("localization_index":1.2684,"distribution_index_pct":1.2105,"total_orders":19,"local_orders":10,)j"
      R"j("local_share_pct":52.63,"exception_orders":4,"per_sku":[)j"
      R"j({{"nm_id":202,"product_name":"Куртка","orders":10,"local_orders":2,"local_share_pct":20.0,"ktr":1.65,)j"
      R"j("krp_pct":2.3,"contribution_to_il":0.8684,"abc_class":"A"}},)j"
      R"j({{"nm_id":101,"product_name":"Шарф","orders":5,"local_orders":4,"local_share_pct":80.0,"ktr":0.72,)j"
      R"j("krp_pct":0.0,"contribution_to_il":0.1895,"abc_class":null}}],"per_warehouse":[)j"
      R"j({{"office_name":"Коледино","federal_district":"ЦФО","orders_shipped":10,"share_of_total_pct":52.63}},)j"
      R"j({{"office_name":"Подольск 3 СГТ","federal_district":"ЦФО","orders_shipped":4,"share_of_total_pct":21.05}},)j"
      R"j({{"office_name":"Казань","federal_district":"ПФО","orders_shipped":3,"share_of_total_pct":15.79}},)j"
      R"j({{"office_name":"Краснодар (Тихорецкая)","federal_district":"ЮФО","orders_shipped":2,"share_of_total_pct":10.53}}],)j"
      R"j("heatmap":[{{"warehouse_fo":"ЦФО","destination_fo":"ЮФО","orders":8,"is_local":false}},)j"
      R"j({{"warehouse_fo":"ЦФО","destination_fo":"ЦФО","orders":5,"is_local":true}},)j"
      R"j({{"warehouse_fo":"ПФО","destination_fo":"ПФО","orders":3,"is_local":true}},)j"
      R"j({{"warehouse_fo":"ЮФО","destination_fo":"СКФО","orders":2,"is_local":true}},)j"
      R"j({{"warehouse_fo":"ЦФО","destination_fo":"ПФО","orders":1,"is_local":false}}],)j"
      R"j("warnings":["Неизвестные склады (1) — заказы пропущены: Склад Марс","1 заказ без региона получателя — пропущен",)j"
      R"j("1 заказ с зарубежных складов — исключён из ИЛ (расчёт по РФ-логистике)",)j"
      R"j("Недостаточно данных для надёжного ИЛ — 19 заказов за период (рекомендуется ≥ 100)"]}})j",
      local_time_stamp(), local_day(), local_day(-91), local_day());
  EXPECT_EQ(ok("compute_localization_index_now"), expected);
  // The stamp must carry the local offset; a UTC stamp in both the helper and the report would
  // pass the comparison above unnoticed.
  EXPECT_TRUE(local_time_stamp().ends_with("+03:00"));
}

// The page's index and the day's snapshot share one computation while nothing is written; each
// answer carries the time of its own call, and a written order is counted at the next call.
TEST_F(LocalizationCommandsTest, TheReportServesAgainUntilAWriteWithTheTimeOfEachCall) {
  add_data_set_l();
  const std::string first = ok("compute_localization_index_now");
  const std::string first_stamp = local_time_stamp();
  // The clock moves on without a write, so the second answer may differ from the first in its time
  // and in nothing else.
  clock().advance(std::chrono::seconds{1});
  std::string again = ok("compute_localization_index_now");
  // These two checks make the replacement below meaningful: equal stamps would prove nothing, and
  // a stamp missing from the text would make replace throw, as find returns npos.
  ASSERT_NE(local_time_stamp(), first_stamp);
  ASSERT_TRUE(again.contains(local_time_stamp()));
  again.replace(again.find(local_time_stamp()), local_time_stamp().size(), first_stamp);
  EXPECT_EQ(again, first);

  // Another second gives the snapshot a time that neither report had, so the history shows whether
  // the stored row took the time of its own call.
  clock().advance(std::chrono::seconds{1});
  ok("save_localization_snapshot");
  const std::string history = ok("get_localization_history", R"({"daysBack":0})");
  EXPECT_TRUE(history.contains(fmt::format(R"("computed_at":"{}")", local_time_stamp()))) << history;
  EXPECT_TRUE(history.contains(R"("localization_index":1.2684,"distribution_index":1.2105,"total_orders":19,)"
                               R"("local_orders":10,"exception_orders":4)"))
      << history;
  // One order shipped and delivered in the same district: the total goes from 19 to 20 and the
  // local orders from 10 to 11, so the computation kept from before must have been dropped.
  add_orders({{101, "Казань", "Приволжский федеральный округ", 1}});
  EXPECT_TRUE(ok("compute_localization_index_now").contains(R"("total_orders":20,"local_orders":11)"));
}

// The savings agree with the orders of 30 days, 19 / 91 × 30 = 6.26, times 60 roubles, times the
// fall of the index, 1.2684 - 0.9172 = 0.3512, which makes 131.99. The 6 in the last assumption is
// that monthly figure shown rounded; multiplying by 6 would give 126.43.
TEST_F(LocalizationCommandsTest, TheSimulationOfTheWorkedOrders) {
  add_data_set_l();
  // The scenarios mix the accepted forms: an object with an extra "note" field, an object, and an
  // array holding the three values in order. Zero added orders and a SKU without history are
  // skipped with a line in the assumptions, not refused.
  EXPECT_EQ(
      ok("simulate_localization",
         R"j({"simulations":[{"nm_id":202,"destination_office_name":"Краснодар (Тихорецкая)","additional_orders":10,"note":"x"},)j"
         R"j({"nm_id":101,"destination_office_name":"Коледино","additional_orders":0},[999,"Коледино",5]]})j"),
      R"j({"baseline_il":1.2684,"baseline_irp_pct":1.2105,"projected_il":0.9172,"projected_irp_pct":0.0,)j"
      R"j("savings_per_month_rub":131.99,"assumptions":["SKU 202: +10 заказов через «Краснодар (Тихорецкая)»",)j"
      R"j("SKU 101 — пропущен (additional_orders = 0)","SKU 999 нет в истории за период — симуляция пропущена",)j"
      R"j("Расчёт исходит из 6 заказов/мес и логистики 60 ₽/заказ"]})j");
}

TEST_F(LocalizationCommandsTest, ARefusedScenarioIsAnsweredBeforeAnyRead) {
  // With the table gone a read of the orders would be refused with its own error, so getting the
  // argument's error shows that the check came first.
  run("DROP TABLE orders_geo");
  // The cases are a negative count, a fraction, a missing field, an array one value short, and an
  // object where the list belongs. A call with no payload at all has a separate message, checked
  // after the loop.
  const std::pair<const char*, const char*> cases[] = {
      {R"j({"simulations":[{"nm_id":1,"destination_office_name":"Коледино","additional_orders":-1}]})j",
       "invalid value: integer `-1`, expected u32"},
      {R"j({"simulations":[{"nm_id":1,"destination_office_name":"Коледино","additional_orders":1.5}]})j",
       "invalid type: floating point `1.5`, expected u32"},
      {R"j({"simulations":[{"nm_id":1,"additional_orders":1}]})j", "missing field `destination_office_name`"},
      {R"j({"simulations":[[1,"Коледино"]]})j", "invalid length 2, expected struct SimulationInput with 3 elements"},
      {R"j({"simulations":{}})j", "invalid type: map, expected a sequence"},
  };
  for (const auto& [payload, reason] : cases) {
    EXPECT_EQ(refused("simulate_localization", payload),
              fmt::format("invalid args `simulations` for command `simulate_localization`: {}", reason))
        << payload;
  }
  EXPECT_EQ(refused("simulate_localization"),
            "invalid args `simulations` for command `simulate_localization`: command simulate_localization missing "
            "required key simulations");
}

// The reads run in the order map, orders, classes, names: each drop fails one step earlier.
TEST_F(LocalizationCommandsTest, EachFailedReadNamesItsStep) {
  // The tables are not restored between cases, so the list must stay in this order, last step
  // first: each new drop has to fail before the steps broken earlier are reached. Put the
  // warehouse table first and every case would report it.
  const std::pair<const char*, const char*> cases[] = {
      {"DROP TABLE known_skus", "Ошибка чтения названий товаров: no such table: known_skus"},
      {"DROP TABLE product_attributes", "Ошибка чтения ABC-классов: no such table: product_attributes"},
      {"DROP TABLE order_route_days; DROP TABLE orders_geo", "Ошибка чтения заказов: no such table: orders_geo"},
      {"DROP TABLE wb_warehouse_geo", "Ошибка загрузки справочника складов: no such table: wb_warehouse_geo"},
  };
  for (const auto& [drop, error] : cases) {
    run(drop);
    EXPECT_EQ(refused("compute_localization_index_now"), error) << drop;
    // An empty simulation still makes the same reads, so it must stop at the same step with the
    // same text.
    EXPECT_EQ(refused("simulate_localization", R"j({"simulations":[]})j"), error) << drop;
  }
}

}  // namespace
}  // namespace quillon::logistics
