/*
 * Reads buyout rates, unit costs and tax settings from the database and fills the gaps, so that
 * each requested SKU gets an entry. Rates and costs share one ladder: the SKU's own figure, then
 * the account's, then a fixed default. A failed read of either ends its load with an error text,
 * whereas the tax settings keep their defaults.
 */
#include "app/realtime/realtime_loads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "app/analytics/reads/realtime_inputs.h"

namespace quillon::realtime {
namespace {

constexpr std::uint32_t rate_weeks = 4;
constexpr std::uint32_t unit_economics_days = 14;
constexpr double max_commission_rate = 0.95;
constexpr double min_units = 5;

// The sums of one product, or of the whole account, over the window.
struct CostSums {
  double value = 0;
  double units = 0;
  double commission = 0;
  double logistics = 0;
  double storage = 0;
  double ads = 0;

  void add(const analytics::UnitEconomicsSumRow& row) {
    value += row.buyouts_rub;
    units += row.buyouts_units;
    commission += row.commission_rub;
    logistics += row.logistics_rub;
    storage += row.storage_rub;
    ads += row.ad_spend_rub;
  }
  // Must hold before per_unit() is called, since that divides by both sums.
  bool usable() const { return value > 0 && units >= min_units; }
  // Divides sums, not averages of rows: 300 commission on a value of 1000 gives 0.3, and 550
  // logistics over 10 units gives 55 each. Negative sums, such as net refunds, become 0.
  UnitEconomics per_unit() const {
    return {std::clamp(commission / value, 0.0, max_commission_rate), std::max(logistics / units, 0.0),
            std::max(storage / units, 0.0), std::max(ads / units, 0.0)};
  }
};

std::int32_t saturated_mode(double value) {
  // NaN passes through a clamp unchanged, and casting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // Clamping comes before the cast because an out-of-range double has no defined integer value;
  // infinities end at the limits.
  return static_cast<std::int32_t>(std::clamp(truncated, double{std::numeric_limits<std::int32_t>::min()},
                                              double{std::numeric_limits<std::int32_t>::max()}));
}

}  // namespace

std::expected<BuyoutRates, std::string> load_buyout_rates(db::Database& database, std::span<const std::int64_t> skus,
                                                          int weekday) {
  const auto account = analytics::sum_units_for_weekday(database, weekday, rate_weeks);
  if (!account) return std::unexpected("Ошибка расчёта buyout_rate по кабинету: " + account.error().message);
  // Worked out once, before the loop, and shared by the SKUs without a rate of their own.
  const BuyoutRate fallback = *account ? BuyoutRate{**account, BuyoutSource::kabinet_avg} : default_buyout_rate;
  BuyoutRates rates;
  for (const std::int64_t sku : skus) {
    const auto own = analytics::sum_units_for_weekday_by_sku(database, sku, weekday, rate_weeks);
    if (!own) return std::unexpected("Ошибка расчёта buyout_rate: " + own.error().message);
    // The test asks whether a rate is present, not whether it is above zero, so a SKU's own rate
    // of 0 is kept.
    rates[sku] = *own ? BuyoutRate{**own, BuyoutSource::weekday_match} : fallback;
  }
  return rates;
}

TaxSettings load_tax_settings(db::Database& database) {
  TaxSettings settings;
  if (const auto mode = analytics::get_constant_value(database, "tax_mode")) settings.tax_mode = saturated_mode(*mode);
  // Stored as percent, used as a share: 15 becomes 0.15.
  if (const auto percent = analytics::get_constant_value(database, "Налог")) settings.tax_rate = *percent / 100;
  return settings;
}

std::expected<UnitEconomicsBySku, std::string> load_unit_economics(db::Database& database,
                                                                   std::span<const std::int64_t> skus) {
  const auto rows = analytics::sum_unit_economics_by_sku(database, unit_economics_days);
  if (!rows) return std::unexpected("Ошибка чтения юнит-экономики: " + rows.error().message);
  CostSums account;
  std::unordered_map<std::int64_t, CostSums> by_product;
  for (const analytics::UnitEconomicsSumRow& row : *rows) {
    // Every row enters the account's sums, also those of products that were not asked for, so the
    // fallback does not depend on `skus`.
    account.add(row);
    by_product[row.product_id].add(row);
  }
  const UnitEconomics fallback = account.usable() ? account.per_unit() : UnitEconomics{};
  UnitEconomicsBySku economics;
  for (const std::int64_t sku : skus) {
    const auto own = by_product.find(sku);
    // A product with 4 units has too little to go on and takes the fallback, though its rows still
    // count in the account's sums.
    economics[sku] = own != by_product.end() && own->second.usable() ? own->second.per_unit() : fallback;
  }
  return economics;
}

}  // namespace quillon::realtime
