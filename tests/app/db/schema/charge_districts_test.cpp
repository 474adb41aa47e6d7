// The district each logistics charge keeps of its order: whichever of the two is written first,
// and whatever later changes or deletes the order, it is what the join of the charge to its order
// answers; other lines and a charge without a srid keep none.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/db/open.h"
#include "tests/app/db/db_test_support.h"

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// A failed batch ends only this helper, so the calling test goes on to its comparisons; the
// message carries the SQL and SQLite's error.
void run(Database& database, std::string_view sql) {
  auto ran = database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
  ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
}

constexpr std::string_view charges_sql =
    "INSERT INTO financial_reports (rrd_id, rr_dt, supplier_oper_name, report_type, srid) VALUES "
    "(1, '2024-05-02', 'Логистика', 1, 'a'), (2, '2024-05-02', 'Логистика', 1, 'a'), "
    "(3, '2024-05-02', 'Логистика', 1, 'b'), (4, '2024-05-02', 'Логистика', 1, ''), "
    "(5, '2024-05-02', 'Продажа', 1, 'a'), (6, '2024-05-02', 'Логистика', 2, 'a');";
// Order 'b' has an empty district, which has to be kept as NULL. The order with an empty srid is
// there to show that charge 4, whose srid is also empty, does not take 'Южный' from it.
constexpr std::string_view orders_sql =
    "INSERT INTO orders_geo (date, srid, oblast_okrug_name) VALUES "
    "('2024-05-01', 'a', 'Центральный'), ('2024-05-01', 'b', ''), ('2024-05-01', '', 'Южный');";

// What each line keeps, and what the join of the charges to their orders answers.
constexpr std::string_view kept_sql =
    "SELECT rrd_id, ifnull(order_district, 'NULL') FROM financial_reports ORDER BY rrd_id";
// The test for an empty srid stands in ON, not in WHERE, so charge 4 stays in the answer with NULL
// instead of dropping out.
constexpr std::string_view joined_sql =
    "SELECT f.rrd_id, ifnull(NULLIF(g.oblast_okrug_name, ''), 'NULL') FROM financial_reports f "
    "LEFT JOIN orders_geo g ON f.srid <> '' AND g.srid = f.srid "
    "WHERE f.supplier_oper_name = 'Логистика' AND f.report_type = 1 ORDER BY f.rrd_id";
// The filter and order are those of joined_sql, so the two lists can be compared row by row.
constexpr std::string_view kept_by_charges_sql =
    "SELECT rrd_id, ifnull(order_district, 'NULL') FROM financial_reports "
    "WHERE supplier_oper_name = 'Логистика' AND report_type = 1 ORDER BY rrd_id";

struct Case {
  std::string_view name;
  std::string writes;
  // One "rrd_id|district" entry for each of the six lines, those that are no charges included.
  std::vector<std::string> kept;
};

TEST(ChargeDistricts, EachChargeKeepsWhatTheJoinToItsOrderAnswers) {
  const std::string both_orders = std::string(charges_sql) + std::string(orders_sql);
  const std::string both_charges = std::string(orders_sql) + std::string(charges_sql);
  // In the srid case order 'b' is deleted first, because srid is unique in orders_geo; 'a' then
  // becomes 'b', so charges 1 and 2 lose the district and charge 3 gains it.
  const Case cases[] = {
      {"charges before their orders", both_orders, {"1|Центральный", "2|Центральный", "3|NULL", "4|NULL", "5|NULL", "6|NULL"}},
      {"orders before their charges", both_charges, {"1|Центральный", "2|Центральный", "3|NULL", "4|NULL", "5|NULL", "6|NULL"}},
      {"an order's district changed",
       both_orders + "UPDATE orders_geo SET oblast_okrug_name = 'Уральский' WHERE srid IN ('a', 'b');",
       {"1|Уральский", "2|Уральский", "3|Уральский", "4|NULL", "5|NULL", "6|NULL"}},
      {"an order's district written again by its key",
       both_orders + "INSERT INTO orders_geo (date, srid, oblast_okrug_name) VALUES ('2024-05-03', 'b', 'Сибирский') "
                     "ON CONFLICT(srid) DO UPDATE SET oblast_okrug_name = excluded.oblast_okrug_name;",
       {"1|Центральный", "2|Центральный", "3|Сибирский", "4|NULL", "5|NULL", "6|NULL"}},
      {"an order's srid changed", both_orders + "DELETE FROM orders_geo WHERE srid = 'b';"
                                                "UPDATE orders_geo SET srid = 'b' WHERE srid = 'a';",
       {"1|NULL", "2|NULL", "3|Центральный", "4|NULL", "5|NULL", "6|NULL"}},
      {"an order deleted", both_orders + "DELETE FROM orders_geo WHERE srid = 'a';",
       {"1|NULL", "2|NULL", "3|NULL", "4|NULL", "5|NULL", "6|NULL"}},
      {"a line made a charge and a charge's srid changed",
       both_orders + "UPDATE financial_reports SET report_type = 1 WHERE rrd_id = 6;"
                     "UPDATE financial_reports SET srid = 'a' WHERE rrd_id = 3;",
       {"1|Центральный", "2|Центральный", "3|Центральный", "4|NULL", "5|NULL", "6|Центральный"}},
  };
  for (const Case& written : cases) {
    SCOPED_TRACE(written.name);
    // Each case starts from an empty database, since all of them insert the same keys.
    auto database = open_in_memory_database();
    ASSERT_TRUE(database) << database.error().message;
    run(**database, written.writes);
    EXPECT_EQ(rows(**database, kept_sql), written.kept);
    EXPECT_EQ(rows(**database, kept_by_charges_sql), rows(**database, joined_sql));
  }
}

}  // namespace
