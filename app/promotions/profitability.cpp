/*
 * Judges whether a promotion pays for one product by pricing the same unit twice, at the current
 * and at the promotion price, with identical costs. The two profits and the promotion margin
 * decide the verdict, and verdict and ABC class together pick the recommendation text. Nothing is
 * read or kept between calls, so the result depends on the arguments alone.
 */
#include "app/promotions/profitability.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "app/promotions/promotion_texts.h"
#include "core/text/decimal_text.h"

namespace quillon::promotions {
namespace {

// Commission comes off the price first, then the unit costs, then tax. At price 1000, commission
// 20 % and costs 500, 300 is left before tax; mode 1 at 0.15 takes 45 and gives 255, while a price
// tax at 0.06 takes 60 and gives 240.
double unit_profit(double price, const PromoCostInputs& inputs, double unit_costs) {
  const double keep = 1.0 - inputs.commission_pct / 100.0;
  const double before_tax = keep * price - unit_costs;
  // A profit tax on a loss is held at zero, since a negative one would shrink the loss. The price
  // tax is due even when the unit loses money.
  const double tax =
      inputs.tax_mode == 1 ? inputs.tax_rate_after * std::max(before_tax, 0.0) : inputs.tax_rate_before * price;
  return before_tax - tax;
}

// The price guard keeps a zero price from dividing; such a product has margin 0.
double margin_pct(double profit, double price) { return price > 0 ? profit / price * 100.0 : 0.0; }

// The order matters: a loss is settled first, then a promotion that keeps under 30 % of a positive
// current profit, then a thin margin. With current profit 100, a promotion profit of 20 is
// breakeven whatever its margin, while 40 goes on to the 5 % margin test.
PromoVerdict verdict_of(double current_profit, double promo_profit, double promo_margin) {
  if (promo_profit < 0) return PromoVerdict::loss;
  if (current_profit > 0 && promo_profit < 0.3 * current_profit) return PromoVerdict::breakeven;
  if (promo_margin < 5) return PromoVerdict::breakeven;
  return PromoVerdict::profitable;
}

// Whole roubles, halves to the even number (the default rounding mode), "-0" as "0".
std::string whole(double value) {
  const double rounded = std::nearbyint(value);
  return fmt::format("{}", rounded == 0 ? 0.0 : rounded);
}

std::string one_decimal(double value) { return text::decimal_comma(value, 1); }

}  // namespace

std::string_view verdict_text(PromoVerdict verdict) {
  switch (verdict) {
    case PromoVerdict::profitable: return "profitable";
    case PromoVerdict::breakeven: return "breakeven";
    case PromoVerdict::loss: return "loss";
    case PromoVerdict::undefined: break;
  }
  return "undefined";
}

std::optional<std::string> abc_class_text(AbcClass abc) {
  switch (abc) {
    case AbcClass::a: return "A";
    case AbcClass::b: return "B";
    case AbcClass::c: return "C";
    case AbcClass::none: break;
  }
  return std::nullopt;
}

PromoProfitability compute_promo_profitability(double current_price, double promo_price,
                                               const PromoCostInputs& inputs) {
  PromoProfitability result{.current_price = current_price, .promo_price = promo_price};
  // Only an absent cost stops here, leaving the prices filled in and the verdict undefined; a cost
  // of 0 is computed like any other.
  if (!inputs.cost_price) return result;
  // The monthly rate is spread over 30 days: 60 a month for 15 days adds 30 to the unit.
  const double storage =
      inputs.avg_days_in_stock > 0 ? inputs.storage_per_unit_per_month / 30.0 * inputs.avg_days_in_stock : 0.0;
  const double unit_costs = ((*inputs.cost_price + inputs.logistics_per_unit) + storage) + inputs.acceptance_per_unit;
  result.current_profit_per_unit = unit_profit(current_price, inputs, unit_costs);
  result.promo_profit_per_unit = unit_profit(promo_price, inputs, unit_costs);
  result.profit_delta_per_unit = result.promo_profit_per_unit - result.current_profit_per_unit;
  result.margin_pct_current = margin_pct(result.current_profit_per_unit, current_price);
  result.margin_pct_promo = margin_pct(result.promo_profit_per_unit, promo_price);
  result.verdict = verdict_of(result.current_profit_per_unit, result.promo_profit_per_unit, result.margin_pct_promo);
  result.cost_undefined = false;
  return result;
}

std::string format_promo_recommendation(const PromoProfitability& result, AbcClass abc) {
  const std::string profit = whole(result.promo_profit_per_unit);
  switch (result.verdict) {
    case PromoVerdict::profitable:
      // The templates are checked at run time, so their placeholders must fit the arguments passed
      // here; fmt throws when one asks for an argument that is not given.
      return fmt::format(fmt::runtime(abc == AbcClass::a ? texts::profitable_a : texts::profitable), profit);
    case PromoVerdict::breakeven: {
      const std::string margin = one_decimal(result.margin_pct_promo);
      return fmt::format(fmt::runtime(texts::breakeven), profit, margin);
    }
    case PromoVerdict::loss: {
      const std::string_view text = abc == AbcClass::a ? texts::loss_a : abc == AbcClass::c ? texts::loss_c : texts::loss;
      return fmt::format(fmt::runtime(text), profit);
    }
    case PromoVerdict::undefined: break;
  }
  return std::string{texts::undefined};
}

}  // namespace quillon::promotions
