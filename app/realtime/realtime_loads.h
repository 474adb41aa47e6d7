#pragma once
// The inputs of today's live view that come from the vault's database: the buyout rates on today's
// weekday, the unit economics of the last 14 days and the tax settings. Each read takes the
// `Database` lock for its one statement. The failures are the command's texts; a missing constant
// is none.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "app/db/database.h"
#include "app/realtime/realtime_engine.h"

namespace quillon::realtime {

struct TaxSettings {
  std::int32_t tax_mode = 0;
  double tax_rate = 0.06;  // a share; the constant "Налог" holds percent

  bool operator==(const TaxSettings&) const = default;
};

// Per SKU its own rate on `weekday` (0 = Sunday) over four weeks ("weekday_match"), else the
// account's ("kabinet_avg"), else 0.7 ("default"). Fails with "Ошибка расчёта buyout_rate по
// кабинету: …" or "Ошибка расчёта buyout_rate: …".
std::expected<BuyoutRates, std::string> load_buyout_rates(db::Database& database, std::span<const std::int64_t> skus,
                                                          int weekday);

// "tax_mode" truncated toward zero into 32 bits (NaN 0, absent 0); "Налог" ÷ 100 (absent 6 %).
TaxSettings load_tax_settings(db::Database& database);

// Per SKU its own figures of 14 days when it has five bought-out units and a value, else the
// account's when those are usable, else the defaults. Fails with "Ошибка чтения юнит-экономики: …".
std::expected<UnitEconomicsBySku, std::string> load_unit_economics(db::Database& database,
                                                                   std::span<const std::int64_t> skus);

}  // namespace quillon::realtime
