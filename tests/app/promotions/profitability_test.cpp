// The unit economics of a promotion price: profits, margins, the verdict's strict thresholds, the
// tax modes and the recommendation texts with their rounding.

#include "app/promotions/profitability.h"

#include <gtest/gtest.h>

namespace quillon::promotions {
namespace {

// With these inputs a price of 1200 loses 500 cost, 240 commission, 60 logistics, 10 storage for
// 30 days, 5 acceptance and 72 tax on the price, which leaves the 313 expected below.
PromoCostInputs settings() {
  return PromoCostInputs{.cost_price = 500.0,
                         .commission_pct = 20,
                         .logistics_per_unit = 60,
                         .storage_per_unit_per_month = 10,
                         .avg_days_in_stock = 30,
                         .acceptance_per_unit = 5,
                         .tax_rate_before = 0.06,
                         .tax_mode = 0};
}

struct PriceCase {
  double current;
  double promo;
  double current_profit;
  double promo_profit;
  double promo_margin;
  double delta;
  PromoVerdict verdict;
  AbcClass abc;
  const char* text;
};

TEST(PromoProfitability, VerdictsAndTexts) {
  // The rows fix that a margin of 10.1% is still breakeven while 16.5% is already profitable, and
  // that a negative profit is a loss. The last row raises the price, so the delta is positive and
  // the verdict follows the promotion price alone.
  const PriceCase cases[] = {
      {1500, 1200, 535.0, 313.0, 26.083333333333332, -222.0, PromoVerdict::profitable, AbcClass::b,
       "Маржа сохраняется (+313 ₽/шт). РЕКОМЕНДУЕМ УЧАСТВОВАТЬ."},
      {1500, 1000, 535.0, 165.0, 16.5, -370.0, PromoVerdict::profitable, AbcClass::a,
       "Маржа сохраняется (+165 ₽/шт), товар A-класса. РЕКОМЕНДУЕМ УЧАСТВОВАТЬ — boost от promotion плюсом к ranking."},
      {1500, 900, 535.0, 91.0, 10.11111111111111, -444.0, PromoVerdict::breakeven, AbcClass::none,
       "На грани (+91 ₽/шт, маржа 10,1%). Если уверены в объёмах — участвуйте, иначе откажитесь."},
      {800, 790, 17.0, 9.600000000000001, 1.2151898734177218, -7.399999999999999, PromoVerdict::breakeven,
       AbcClass::none, "На грани (+10 ₽/шт, маржа 1,2%). Если уверены в объёмах — участвуйте, иначе откажитесь."},
      {1500, 700, 535.0, -57.0, -8.142857142857144, -592.0, PromoVerdict::loss, AbcClass::a,
       "Акция убыточна (-57 ₽/шт), но товар хорошо продаётся (A-класс). Отказ может снизить ранжирование. "
       "РАССМОТРИТЕ — возможно, потеря в ранжировании дороже."},
      {1500, 700, 535.0, -57.0, -8.142857142857144, -592.0, PromoVerdict::loss, AbcClass::c,
       "Акция убыточна (-57 ₽/шт). Товар плохо продаётся (C-класс) — отказ не повлияет на оборот. РЕКОМЕНДУЕМ ОТКАЗАТЬСЯ."},
      {1500, 700, 535.0, -57.0, -8.142857142857144, -592.0, PromoVerdict::loss, AbcClass::none,
       "Акция убыточна (-57 ₽/шт). РЕКОМЕНДУЕМ ОТКАЗАТЬСЯ."},
      {700, 1000, -57.0, 165.0, 16.5, 222.0, PromoVerdict::profitable, AbcClass::none,
       "Маржа сохраняется (+165 ₽/шт). РЕКОМЕНДУЕМ УЧАСТВОВАТЬ."},
  };
  // EXPECT_EQ compares doubles exactly, which is why 9.600000000000001 is written out. Reordering
  // the arithmetic can shift the last digit and fail a row though the amount in roubles is the
  // same.
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.promo);
    const PromoProfitability result = compute_promo_profitability(c.current, c.promo, settings());
    EXPECT_EQ(result.current_profit_per_unit, c.current_profit);
    EXPECT_EQ(result.promo_profit_per_unit, c.promo_profit);
    EXPECT_EQ(result.margin_pct_promo, c.promo_margin);
    EXPECT_EQ(result.profit_delta_per_unit, c.delta);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_FALSE(result.cost_undefined);
    // The class is an argument of the text and not part of the result: 1500 -> 700 gives one set
    // of numbers and three texts. Here 9.6 is shown as +10, and the margin 1.215 as 1,2 with a
    // decimal comma.
    EXPECT_EQ(format_promo_recommendation(result, c.abc), c.text);
  }
  EXPECT_EQ(compute_promo_profitability(1500, 1200, settings()).margin_pct_current, 35.66666666666667);
  EXPECT_EQ(compute_promo_profitability(800, 790, settings()).margin_pct_current, 2.125);
}

// Mode 1 taxes what is left after the costs, not the price. At 1500 that is 625, and 15% off gives
// 531.25. At 700 the costs come to 715, so the loss of 15 stays as it is and no negative tax
// reduces it.
TEST(PromoProfitability, TaxModeOneTaxesOnlyAPositiveProfit) {
  PromoCostInputs inputs = settings();
  inputs.tax_mode = 1;
  inputs.tax_rate_after = 0.15;
  const PromoProfitability result = compute_promo_profitability(1500, 700, inputs);
  EXPECT_EQ(result.current_profit_per_unit, 531.25);
  EXPECT_EQ(result.promo_profit_per_unit, -15.0);
}

// The prices are still handed back, but every amount is zero, so a zero profit here does not mean
// breakeven; the verdict and cost_undefined tell the two apart. The text ignores the class as
// well: class A still gets the plain request to set a cost.
TEST(PromoProfitability, WithoutACostPriceTheAnalysisIsUndefined) {
  PromoCostInputs inputs = settings();
  inputs.cost_price.reset();
  const PromoProfitability result = compute_promo_profitability(1500, 1000, inputs);
  EXPECT_EQ(result.verdict, PromoVerdict::undefined);
  EXPECT_TRUE(result.cost_undefined);
  EXPECT_EQ(result.current_price, 1500);
  EXPECT_EQ(result.promo_price, 1000);
  EXPECT_EQ(result.current_profit_per_unit, 0.0);
  EXPECT_EQ(result.promo_profit_per_unit, 0.0);
  EXPECT_EQ(result.profit_delta_per_unit, 0.0);
  EXPECT_EQ(result.margin_pct_current, 0.0);
  EXPECT_EQ(result.margin_pct_promo, 0.0);
  EXPECT_EQ(format_promo_recommendation(result, AbcClass::a),
            "Не задана себестоимость — точный расчёт невозможен. Откройте Настройки → Атрибуты.");
}

}  // namespace
}  // namespace quillon::promotions
