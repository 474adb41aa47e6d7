// The days a class's table holds, found a seek per day: the same days as the distinct first ten
// characters of the day column, for every kind of text the column may hold, and every class's
// seek planned on its day column's index.

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/raw/materialize_classes.h"
#include "app/raw/stored_days.h"
#include "app/raw/table_class.h"
#include "tests/app/db/store_test_support.h"

using namespace quillon;
using namespace quillon::raw;

namespace {

class StoredDays : public db::test::StoreTest {
 protected:
  std::vector<std::string> stored_days(const raw::DayColumn& days, std::int64_t seller_id) {
    std::vector<std::string> visited;
    auto held = db().with_connection([&](sqlite::Connection& connection) {
      return raw::visit_stored_days(connection, days, seller_id,
                                    [&](const std::string& day) { visited.push_back(day); });
    });
    EXPECT_TRUE(held) << held.error().message;
    return visited;
  }

  // The query plan's detail lines of the seek for a seller's first text.
  std::string seek_plan(const raw::DayColumn& days) {
    auto details = db().with_connection([&](sqlite::Connection& connection) {
      return connection.query_rows("EXPLAIN QUERY PLAN " + raw::next_stored_text_sql(days), {1, ""},
                                   [](const sqlite::Row& row) { return row.get<std::string>(3); });
    });
    EXPECT_TRUE(details) << details.error().message;
    std::string plan;
    for (const std::string& detail : details.value_or(std::vector<std::string>{})) plan += detail + "\n";
    return plan;
  }
};

}  // namespace

TEST_F(StoredDays, AreTheDistinctDayPrefixesOfTheSellersTexts) {
  // Days with and without a time, a text shorter than a day that begins longer ones, a text of no
  // calendar day, a Cyrillic one, the empty text, a blob, texts that are no valid UTF-8 and hold the
  // byte past their day, and another seller's day.
  run("INSERT INTO orders_geo (date, srid, seller_id) VALUES "
        "('2024-05-02T10:00:00', 'a', 1), ('2024-05-02', 'b', 1), ('2024-05-01T23:59:59', 'c', 1), "
        "('2024', 'd', 1), ('2024-05-03', 'e', 1), ('не дата вовсе', 'f', 1), ('', 'g', 1), "
        "(x'32303234', 'h', 1), ('2024-05-04', 'i', 2), ('2024-05-0', 'j', 1), ('2024-05-10x', 'k', 1), "
      "(CAST(x'323032342D30352D3031FF61' AS TEXT), 'l', 1), (CAST(x'323032342D30352D3031FF62' AS TEXT), 'm', 1);");
  const raw::DayColumn geo{"orders_geo", "date"};
  const std::vector<std::string> expected = rows(
      "SELECT DISTINCT substr(date, 1, 10) FROM orders_geo WHERE seller_id = 1 AND typeof(date) = 'text' "
      "AND length(date) >= 10 ORDER BY 1");
  EXPECT_EQ(stored_days(geo, 1), expected);
  EXPECT_EQ(expected, (std::vector<std::string>{"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-10",
                                                "не дата во"}));
  EXPECT_EQ(stored_days(geo, 2), std::vector<std::string>{"2024-05-04"});
  EXPECT_TRUE(stored_days(geo, 3).empty());
}

TEST_F(StoredDays, EveryClassSeeksItsDaysOnTheIndexOfItsDayColumn) {
  for (const raw::TableClass table_class : raw::all_table_classes()) {
    const raw::DayColumn& days = class_plan(table_class).days;
    if (days.table.empty()) continue;
    const std::string details = seek_plan(days);
    EXPECT_NE(details.find(fmt::format("({0}>? AND {0}<?)", days.column)), std::string::npos)
        << table_class_name(table_class) << "\n" << details;
    EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << table_class_name(table_class) << "\n" << details;
  }
}
