// The funnel's days from the kept sums, from one product's rows and, without the sums, from the
// rows, against the statement the read ran before the sums were kept (each key's latest row over
// the period, summed per business day and metric): on a small seller's whole vault for a week, a
// month and the whole range, and on a few rows as fetches overwrite, delete and clear them.

#include "app/analytics/reads/dashboard/funnel_sums.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/analytics_values.h"
#include "app/db/open.h"
#include "app/db/schema/row_counts_tables.h"
#include "core/sqlite/row.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::analytics {
namespace {

using Product = std::optional<std::int64_t>;

// A day as "date views cart orders buyouts wishlist cancels".
std::string day_text(std::string_view date, const std::map<std::string, double, std::less<>>& sums) {
  const auto sum = [&](std::string_view metric) {
    const auto found = sums.find(metric);
    return found == sums.end() ? 0.0 : found->second;
  };
  return fmt::format("{} {} {} {} {} {} {}", date, sum("OpenCount"), sum("CartCount"), sum("OrderCount"),
                     sum("BuyoutCount"), sum("AddToWishlist"), sum("CancelCount"));
}

std::vector<std::string> read_days(sqlite::Connection& connection, std::string_view from, std::string_view to,
                                   std::string_view period, Product product) {
  auto days = read_funnel_days(connection, from, to, period, product);
  EXPECT_TRUE(days) << days.error().message;
  std::vector<std::string> texts;
  for (const FunnelDay& day : days.value_or(std::vector<FunnelDay>{})) {
    const FunnelCounts& c = day.counts;
    texts.push_back(fmt::format("{} {} {} {} {} {} {}", day.date, c.views, c.cart, c.orders, c.buyouts, c.wishlist,
                                c.cancels));
  }
  return texts;
}

std::vector<std::string> oracle_days(sqlite::Connection& connection, std::string_view from, std::string_view to,
                                     std::string_view period, Product product) {
  const std::string sql = fmt::format(
      "SELECT business_date, metric, sum(value) FROM ({}) WHERE period = ?3 AND (?4 IS NULL OR nm_id = ?4) "
      "GROUP BY business_date, metric ORDER BY business_date",
      latest_analytics_statement());
  std::map<std::string, std::map<std::string, double, std::less<>>> days;
  struct Sum {
    std::string date;
    std::string metric;
    double sum = 0;
  };
  auto rows = connection.query_rows(sql, {from, to, period, product}, [](const sqlite::Row& row) -> std::expected<Sum, sqlite::Error> {
    auto date = row.get<std::string>(0);
    if (!date) return std::unexpected(date.error());
    auto metric = row.get<std::string>(1);
    if (!metric) return std::unexpected(metric.error());
    auto sum = row.get<double>(2);
    if (!sum) return std::unexpected(sum.error());
    return Sum{std::move(*date), std::move(*metric), *sum};
  });
  EXPECT_TRUE(rows) << rows.error().message;
  for (const Sum& sum : rows.value_or(std::vector<Sum>{})) days[sum.date][sum.metric] = sum.sum;
  std::vector<std::string> texts;
  for (const auto& [date, sums] : days) texts.push_back(day_text(date, sums));
  return texts;
}

void expect_as_the_rows(sqlite::Connection& connection, std::string_view from, std::string_view to,
                        std::string_view period, Product product) {
  EXPECT_EQ(read_days(connection, from, to, period, product), oracle_days(connection, from, to, period, product))
      << from << " – " << to << " " << period << " " << product.value_or(-1);
}

std::string days_ago(int days) {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset) - std::chrono::days(days));
}

TEST(FunnelSums, TheSellersDaysAreThoseOfTheLatestRowsForAWeekAMonthAndTheWholeRange) {
  auto& vault = app::test::small_seller_vault();
  ASSERT_TRUE(vault.state) << vault.error;
  auto checked = vault.state->db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto product = connection.query_one("SELECT nm_id FROM analytics WHERE nm_id > 0 ORDER BY nm_id LIMIT 1", {},
                                        sqlite::first_column<std::int64_t>);
    if (!product) return std::unexpected(product.error());
    for (const int days : {7, 30, vault.days + 1}) {
      EXPECT_FALSE(read_days(connection, days_ago(days), days_ago(0), "selected", std::nullopt).empty()) << days;
      for (const Product of : {Product{}, Product{*product}}) {
        for (std::string_view period : {"selected", "past"}) {
          expect_as_the_rows(connection, days_ago(days), days_ago(0), period, of);
        }
      }
    }
    return {};
  });
  ASSERT_TRUE(checked) << checked.error().message;
}

// Two products, a business day fetched twice, then a key of another period alone on its day.
constexpr std::string_view writes[] = {
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-01', '2024-03-01', 1, 'selected', 'OpenCount', 10), ('2024-03-01', '2024-03-01', 1, 'selected', 'CartCount', 4), "
    "('2024-03-01', '2024-03-01', 2, 'selected', 'OpenCount', 3), ('2024-03-02', '2024-03-02', 2, 'selected', 'OrderCount', 2), "
    "('2024-03-02', '2024-03-02', 1, 'selected', 'AvgPrice', 99.5), ('2024-03-03', '2024-03-03', 1, 'past', 'OpenCount', 7)",
    // A newer fetch overwrites one product's views of the first day, and its upsert again.
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-02', '2024-03-01', 1, 'selected', 'OpenCount', 12)",
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-02', '2024-03-01', 1, 'selected', 'OpenCount', 15) "
    "ON CONFLICT (date, business_date, nm_id, period, metric) DO UPDATE SET value = excluded.value",
    // The newer fetch goes, then the day of a key of a metric the funnel does not count.
    "DELETE FROM analytics WHERE date = '2024-03-02' AND business_date = '2024-03-01'",
    "DELETE FROM analytics WHERE metric = 'OrderCount'",
};

TEST(FunnelSums, TheDaysFollowEveryWriteOfTheRows) {
  auto database = db::open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  auto checked = (*database)->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    const auto expect_all = [&] {
      for (const auto& [from, to] : {std::pair{"2024-03-01", "2024-03-01"}, std::pair{"2024-02-01", "2024-03-31"}}) {
        for (const Product of : {Product{}, Product{1}, Product{2}}) {
          for (std::string_view period : {"selected", "past"}) expect_as_the_rows(connection, from, to, period, of);
        }
      }
    };
    for (std::string_view write : writes) {
      if (auto written = connection.execute_batch(write); !written) return written;
      SCOPED_TRACE(write);
      expect_all();
    }
    EXPECT_EQ(read_days(connection, "2024-03-01", "2024-03-31", "selected", std::nullopt),
              (std::vector<std::string>{"2024-03-01 13 4 0 0 0 0", "2024-03-02 0 0 0 0 0 0"}));
    // A vault whose sums are not made yet reads the rows.
    if (auto dropped = connection.execute_batch("DROP TABLE analytics_day_sums"); !dropped) return dropped;
    expect_all();
    if (auto made = db::schema::keep_row_counts(connection); !made) return made;
    if (auto cleared = db::schema::empty_counted_table(connection, "analytics"); !cleared) return cleared;
    EXPECT_TRUE(read_days(connection, "2024-02-01", "2024-03-31", "selected", std::nullopt).empty());
    if (auto written = connection.execute_batch(writes[0]); !written) return written;
    expect_all();
    return {};
  });
  ASSERT_TRUE(checked) << checked.error().message;
}

}  // namespace
}  // namespace quillon::analytics
