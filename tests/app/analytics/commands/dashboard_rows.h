#pragma once
// The setting of the dashboard's figure commands: metric rows written straight into the table, the
// sums kept of them built as the start builds them, and a switch to read the rows alone, as a
// vault whose sums are not built yet does.

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_build.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "tests/app/analytics/commands/command_answer.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::analytics::test {

class DashboardCommandTest : public app::test::CommandTest, public ::testing::WithParamInterface<bool> {
 protected:
  // `values`: "(date, product_id, metric, value), ..." in SQL, or rows of `columns`; the sums are
  // kept unless the test's parameter says they are not.
  void fill(std::string_view values, std::string_view columns = "date, product_id, metric, value") {
    run(fmt::format("DELETE FROM metric_sums_state; INSERT INTO normalized_metrics ({}) VALUES {}", columns, values));
    if (!kept()) return;
    const auto built = db().with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto months = months_with_rows(connection);
      if (!months) return std::unexpected(months.error());
      if (auto rebuilt = rebuild_sums_of_months(connection, months->front(), months->back()); !rebuilt) return rebuilt;
      return mark_sums_kept(connection);
    });
    ASSERT_TRUE(built) << built.error().message;
  }

  bool kept() const { return GetParam(); }

  json::Value answer(std::string_view command, std::string_view arguments) { return parsed(ok(command, arguments)); }
};

// Four products and the account over four days across a month's end (see the products' test).
inline constexpr std::string_view four_products_columns = "date, product_id, product_name, metric, value";
inline constexpr std::string_view four_products =
    "('2024-01-30', 1, 'Alpha', 'выкупы_руб', 100), ('2024-02-01', 1, 'Alpha Long', 'выкупы_руб', 100), "
    "('2024-01-31', 2, 'Beta', 'выкупы_руб', 400), ('2024-01-30', 3, '', 'выкупы_руб', -10), "
    "('2024-02-01', 0, '', 'выкупы_руб', 50), ('2024-02-02', 0, '', 'выкупы_руб', 5), "
    "('2024-01-30', 1, 'Alpha', 'комиссия_факт_руб', -20), ('2024-02-01', 1, 'Alpha Long', 'комиссия_факт_руб', -20), "
    "('2024-01-31', 2, 'Beta', 'комиссия_факт_руб', 40), ('2024-02-01', 0, '', 'комиссия_факт_руб', 25), "
    "('2024-01-30', 3, '', 'комиссия_факт_руб', 5), ('2024-01-31', 2, 'Beta', 'хранение_руб', 8), "
    "('2024-01-30', 1, 'Alpha', 'чистая_прибыль_руб', 30), ('2024-02-01', 1, 'Alpha Long', 'чистая_прибыль_руб', -10), "
    "('2024-01-31', 2, 'Beta', 'чистая_прибыль_руб', 100), ('2024-01-30', 3, '', 'чистая_прибыль_руб', -5), "
    "('2024-01-30', 1, 'Alpha', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct', 10), "
    "('2024-02-01', 1, 'Alpha Long', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct', 30), "
    "('2024-01-31', 2, 'Beta', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct', 25), "
    "('2024-01-30', 1, 'Alpha', 'заказы_руб', 200), ('2024-01-30', 1, 'Alpha', 'drr_к_заказам_pct', 5), "
    "('2024-02-01', 1, 'Alpha Long', 'drr_к_заказам_pct', 7), "
    "('2024-01-30', 4, 'Delta', 'заказы_шт', 10), ('2024-02-01', 4, 'Delta', 'заказы_шт', 10)";

inline std::string kept_or_rows(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kept" : "Rows"; }

// The number at `key` of an object.
inline double number_at(const json::Value& object, std::string_view key) {
  const json::Value& value = member(object, key);
  if (const auto* real = value.get_if<double>()) return *real;
  if (const auto* whole = value.get_if<std::int64_t>()) return static_cast<double>(*whole);
  ADD_FAILURE() << key << " is not a number: " << text_of(value);
  return 0;
}

}  // namespace quillon::analytics::test
