#pragma once
// Does joining a promotion pay for one product: the unit profit and margin at the current price and
// at the promotion's price, the verdict, and the Russian recommendation weighing the ABC class.
// Pure arithmetic in double precision; the inputs come from promo_lookups.

#include <optional>
#include <string>
#include <string_view>

namespace quillon::promotions {

struct PromoCostInputs {
  std::optional<double> cost_price;  // none: the analysis is undefined
  double commission_pct = 0;
  double logistics_per_unit = 0;
  double storage_per_unit_per_month = 0;
  double avg_days_in_stock = 30;
  double acceptance_per_unit = 0;
  double tax_rate_before = 0.06;  // fraction of the price
  double tax_rate_after = 0.15;   // fraction of the profit
  int tax_mode = 0;               // 1 taxes the profit; 0 and 2 the price
};

enum class PromoVerdict { profitable, breakeven, loss, undefined };
enum class AbcClass { a, b, c, none };

std::string_view verdict_text(PromoVerdict verdict);
// "A", "B", "C"; none for AbcClass::none.
std::optional<std::string> abc_class_text(AbcClass abc);

struct PromoProfitability {
  double current_price = 0;
  double promo_price = 0;
  double current_profit_per_unit = 0;
  double promo_profit_per_unit = 0;
  double profit_delta_per_unit = 0;
  double margin_pct_current = 0;
  double margin_pct_promo = 0;
  PromoVerdict verdict = PromoVerdict::undefined;
  bool cost_undefined = true;
};

PromoProfitability compute_promo_profitability(double current_price, double promo_price,
                                               const PromoCostInputs& inputs);

std::string format_promo_recommendation(const PromoProfitability& result, AbcClass abc);

}  // namespace quillon::promotions
