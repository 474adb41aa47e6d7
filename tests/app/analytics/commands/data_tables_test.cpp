// The data page's browser of the other stored tables through the command table: each table's rows
// as its own command lists them, pages by key over months sorted by the months' field and by
// another, the search, the filters, the counts and a column's values, and the queries refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/app/analytics/commands/command_answer.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::analytics::test {
namespace {

// Drives the commands that page, count and list the values of stored tables chosen by name, and
// compares their answers with hand-worked rows or with the table's own command. Each test writes
// its rows with SQL first, then asks through page, walk or counts, which build the JSON arguments
// around a default period of March to May 2024. Several data sets put rows just outside that
// period, so a wrong bound shows up as an extra row or a higher count. walk is the strictest
// check: it reads the whole listing page by page from both ends, feeding a row of each answer into
// the next request.
class DataTablesTest : public app::test::CommandTest {
 protected:
  // The page of `table` for the query's members `extra` over March to May 2024.
  std::string page(std::string_view table, std::string_view extra, std::string_view start = R"("fromEnd":false)",
                   int limit = 50) {
    // The text in extra lands right after the period's last member, so it has to begin with a
    // comma or be empty; start is a member of the outer object and takes none. Doubled braces are
    // fmt's way of writing one.
    return ok("get_data_rows_page",
              fmt::format(R"({{"table":"{}","query":{{"dateFrom":"2024-03-01","dateTo":"2024-05-31"{}}},{},"limit":{}}})",
                          table, extra, start, limit));
  }

  // Each row's `fields`, joined by "/".
  static std::vector<std::string> listed(const std::string& answer, const std::vector<std::string_view>& fields) {
    return column(parsed(answer), fields);
  }

  // Every row, a page of `size` at a time forward from the first and backward from the last, which
  // must agree; the rows of `fields`.
  std::vector<std::string> walk(std::string_view table, std::string_view extra, int size,
                                const std::vector<std::string_view>& fields) {
    std::vector<std::string> forward;
    std::string start = R"("fromEnd":false)";
    // The cap ends the loop even if a page's start never moves on, so such a failure shows up as a
    // wrong list and not as a hang. Five rows in pages of two need four rounds, the last one
    // empty.
    for (int guard = 0; guard < 30; ++guard) {
      const std::string answer = page(table, extra, start, size);
      const json::Value list = parsed(answer);
      const auto& rows = elements(list);
      if (rows.empty()) break;
      for (const std::string& row : listed(answer, fields)) forward.push_back(row);
      // The whole last row goes back as the place to continue from, not an offset. The sorted
      // column alone would not do: with two rows a page by date descending, the first page ends
      // between two rows of 10 April.
      start = fmt::format(R"("after":{},"fromEnd":false)", json::write(rows.back()).value());
    }
    std::vector<std::string> backward;
    // Only the first request asks for the end; later ones name the row to stop before, and fromEnd
    // goes back to false.
    start = R"("fromEnd":true)";
    for (int guard = 0; guard < 30; ++guard) {
      const std::string answer = page(table, extra, start, size);
      const json::Value list = parsed(answer);
      const auto& rows = elements(list);
      if (rows.empty()) break;
      auto rows_listed = listed(answer, fields);
      // Each page comes in the listing's own order while the pages arrive last to first, so a
      // whole page is put in front without reversing its rows.
      backward.insert(backward.begin(), rows_listed.begin(), rows_listed.end());
      // The first row of the page bounds the one before it, as the last row does on the way
      // forward.
      start = fmt::format(R"("before":{},"fromEnd":false)", json::write(rows.front()).value());
    }
    // A mismatch is recorded without stopping, and the forward list is still returned, so the
    // caller's comparison reports the actual order as well.
    EXPECT_EQ(backward, forward) << table << " " << extra;
    return forward;
  }

  // Unlike page, this takes the period as arguments, so that a test can cut through the middle of
  // a month.
  std::string counts(std::string_view table, std::string_view extra, std::string_view from = "2024-03-01",
                     std::string_view to = "2024-05-31") {
    return ok("count_data_rows",
              fmt::format(R"({{"table":"{}","query":{{"dateFrom":"{}","dateTo":"{}"{}}}}})", table, from, to, extra));
  }
};

// Three months of stock by size and office: two products, a hostile and a Cyrillic name.
constexpr std::string_view sizes_offices =
    "INSERT INTO stocks_sizes_offices (date, nm_id, product_name, size_name, chrt_id, office_id, office_name, "
    "stock_count, stock_count_office) VALUES "
    "('2024-03-05', 7, 'Кружка', '42', 1, 10, 'Коледино', 5, 2), ('2024-03-05', 7, 'Кружка', '44', 2, 10, 'Коледино', 1, -1), "
    "('2024-04-10', 7, 'Кружка', '42', 1, 11, 'Казань', 9, 9), ('2024-04-10', 8, 'Mug', 'S', 3, 10, 'Коледино', 3, 3), "
    "('2024-05-31', 8, 'Mug', 'S', 3, 11, 'Казань', 4, 4), ('2024-06-01', 8, 'Mug', 'S', 3, 11, 'Казань', 6, 6)";

TEST_F(DataTablesTest, PagesWalkTheMonthsByKeyInEveryDirectionOfEverySort) {
  run(sizes_offices);
  const std::vector<std::string_view> fields{"date", "nm_id", "office_id", "stock_count"};
  // The first page spans May and April and the second April and March, so a page has to carry on
  // from one month into the next. Rows of one date keep the listing's order: product 7 before
  // product 8 on 10 April.
  EXPECT_EQ(walk("stocks_sizes_offices", R"(,"sort":[{"column":"date","direction":"desc"}])", 2, fields),
            (std::vector<std::string>{"2024-05-31/8/11/4", "2024-04-10/7/11/9", "2024-04-10/8/10/3", "2024-03-05/7/10/5",
                                      "2024-03-05/7/10/1"}));
  // This order mixes the months: the smallest count is in March, the next in April, then May, then
  // March again. Ordering within each month in turn would not give it.
  EXPECT_EQ(walk("stocks_sizes_offices", R"(,"sort":[{"column":"stock_count","direction":"asc"}])", 2, fields),
            (std::vector<std::string>{"2024-03-05/7/10/1", "2024-04-10/8/10/3", "2024-05-31/8/11/4", "2024-03-05/7/10/5",
                                      "2024-04-10/7/11/9"}));
  // A text by the page's order of its values, then the listing's order.
  EXPECT_EQ(walk("stocks_sizes_offices",
                 R"(,"sort":[{"column":"office_name","direction":"desc","order":["Казань","Коледино"]}])", 2, fields),
            (std::vector<std::string>{"2024-03-05/7/10/5", "2024-03-05/7/10/1", "2024-04-10/8/10/3", "2024-04-10/7/11/9",
                                      "2024-05-31/8/11/4"}));
  // Six rows were written; the one of 1 June lies a day past the period and is not even counted as
  // loaded.
  EXPECT_EQ(counts("stocks_sizes_offices", ""), R"({"loaded":5,"shown":5})");
}

TEST_F(DataTablesTest, TheSearchLowerCasesEveryScriptAndTheFiltersTakeThePagesTexts) {
  run(sizes_offices);
  const std::vector<std::string_view> fields{"date", "nm_id", "size_name"};
  // The upper-case needle has to find the name written as Кружка. SQLite's built-in lower() folds
  // ASCII letters only, so it would miss these three rows.
  EXPECT_EQ(listed(page("stocks_sizes_offices", R"(,"search":"КРУЖ","sort":[{"column":"date","direction":"asc"}])"), fields),
            (std::vector<std::string>{"2024-03-05/7/42", "2024-03-05/7/44", "2024-04-10/7/42"}));
  EXPECT_EQ(counts("stocks_sizes_offices", R"(,"search":"казань")"), R"({"loaded":5,"shown":2})");
  // The digit matches the product id of two rows, those of 10 April and 31 May for product 8.
  EXPECT_EQ(counts("stocks_sizes_offices", R"(,"search":"8")"), R"({"loaded":5,"shown":2})");
  // Numbers are filtered by their text, a negative one included: -1 picks one row of 5 March and 9
  // picks one of 10 April.
  EXPECT_EQ(counts("stocks_sizes_offices", R"(,"filters":[{"column":"stock_count_office","values":["-1","9"]}])"),
            R"({"loaded":5,"shown":2})");
  EXPECT_EQ(counts("stocks_sizes_offices", R"(,"filters":[{"column":"size_name","values":["S"]},{"column":"nm_id","values":["8"]}])"),
            R"({"loaded":5,"shown":2})");
  EXPECT_EQ(ok("get_data_column_values",
               R"({"table":"stocks_sizes_offices","dateFrom":"2024-03-01","dateTo":"2024-05-31","column":"office_name"})"),
            R"({"values":["Казань","Коледино"],"complete":true})");
  // The values come back as strings, and the 6 stored for 1 June is absent because it falls
  // outside the period.
  EXPECT_EQ(ok("get_data_column_values",
               R"({"table":"stocks_sizes_offices","dateFrom":"2024-03-01","dateTo":"2024-05-31","column":"stock_count_office"})"),
            R"({"values":["-1","2","3","4","9"],"complete":true})");
}

TEST_F(DataTablesTest, EachTableAnswersTheRowsOfItsOwnCommand) {
  run("INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name, views, clicks, sum) VALUES "
      "('2024-04-02', 5, 1, 7, 'Кружка', 100, 10, 20.5), ('2024-04-02', 5, 32, 7, 'Кружка', 100, 0, 1)");
  // The two rows differ in app_type and are merged into one: 200 views, 10 clicks and a sum of
  // 21.5. The rates are worked out from those totals, 10 of 200 giving a ctr of 5 and 21.5 over 10
  // giving a cpc of 2.15.
  EXPECT_EQ(page("campaign_stats", ""),
            R"([{"date":"2024-04-02","advert_id":5,"nm_id":7,"nm_name":"Кружка","views":200,"clicks":10,"ctr":5.0,)"
            R"("cpc":2.15,"atbs":0,"orders":0,"cr":0.0,"shks":0,"sum":21.5,"sum_price":0.0}])");
  EXPECT_EQ(page("campaign_stats", ""), ok("get_campaign_stats", R"({"dateFrom":"2024-03-01","dateTo":"2024-05-31"})"));
  // The count is of merged rows, so two stored rows count as one, in step with the page.
  EXPECT_EQ(counts("campaign_stats", ""), R"({"loaded":1,"shown":1})");

  // The business day fetched twice reads at its later fetch; its earlier row is no row of the page.
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-04-02', '2024-04-01', 7, 'selected', 'OpenCount', 1), ('2024-04-03', '2024-04-01', 7, 'selected', 'OpenCount', 2), "
      "('2024-04-02', '2024-04-01', 7, 'selected', 'CartCount', 3), ('2024-06-02', '2024-06-01', 7, 'selected', 'CartCount', 4)");
  const auto analytics = ok("get_analytics", R"({"dateFrom":"2024-03-01","dateTo":"2024-05-31"})");
  // The later fetch wins for each metric by itself: OpenCount reads 2 from 3 April, while
  // CartCount, fetched only once, keeps its row of 2 April.
  EXPECT_EQ(listed(page("analytics", R"(,"sort":[{"column":"date","direction":"desc"}])"), {"date", "metric", "value"}),
            (std::vector<std::string>{"2024-04-03/OpenCount/2.0", "2024-04-02/CartCount/3.0"}));
  // Both rows share the business day 1 April, so the sort leaves them tied and the order must fall
  // back to that of the table's own command.
  EXPECT_EQ(listed(page("analytics", R"(,"sort":[{"column":"business_date","direction":"asc"}])"), {"date", "metric", "value"}),
            listed(analytics, {"date", "metric", "value"}));
  EXPECT_EQ(counts("analytics", ""), R"({"loaded":2,"shown":2})");

  // The stock's planning figures, of the page's rows and of a month's when the sort takes one.
  run("INSERT INTO stocks_products (date, nm_id, product_name, stock_count) VALUES ('2024-04-02', 7, 'Кружка', 30), "
      "('2024-04-02', 8, 'Mug', 1);"
      "INSERT INTO orders (date, nm_id) VALUES ('2024-04-01', 7), ('2024-04-02', 7), ('2024-04-02', 7)");
  const auto stocks = ok("get_stocks_products", R"({"dateFrom":"2024-03-01","dateTo":"2024-05-31"})");
  EXPECT_EQ(page("stocks_products", R"(,"sort":[{"column":"nm_id","direction":"asc"}])"), stocks);
  // The stock rows written above hold no orders_per_day; it is derived from the orders table.
  // Product 7 has three orders, which come to 0.1 a day over thirty days, and product 8 has none.
  EXPECT_EQ(listed(page("stocks_products", R"(,"sort":[{"column":"orders_per_day","direction":"desc"}])"), {"nm_id", "orders_per_day"}),
            (std::vector<std::string>{"7/0.1", "8/0.0"}));
  // A derived figure can be filtered as well, by the same text the page shows for it.
  EXPECT_EQ(counts("stocks_products", R"(,"filters":[{"column":"orders_per_day","values":["0.1"]}])"), R"({"loaded":2,"shown":1})");
}

// The counts of the days kept at write time are those of the rows: the whole period, a cut of its
// months, a search and a filter, counted again once the kept days are gone.
TEST_F(DataTablesTest, TheKeptDaysCountWhatTheRowsCount) {
  // On 2 March app types 1 and 32 merge, but the row named Чашка stays apart although its campaign
  // and product are the same. With 20 April and 31 May that makes four campaign rows in the
  // period. The stock has four too, its row of 29 February being left out.
  run("INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name, views) VALUES "
      "('2024-03-02', 5, 1, 7, 'Кружка', 1), ('2024-03-02', 5, 32, 7, 'Кружка', 2), ('2024-03-02', 5, 64, 7, 'Чашка', 3), "
      "('2024-04-20', 6, 1, 8, 'Mug', 4), ('2024-05-31', 5, 1, 7, 'Кружка', 5), ('2024-06-01', 5, 1, 7, 'Кружка', 6);"
      "INSERT INTO stocks_products (date, nm_id, product_name, stock_count) VALUES ('2024-02-29', 7, 'Кружка', 1), "
      "('2024-03-01', 7, 'Кружка', 2), ('2024-03-01', 8, 'Mug', 3), ('2024-04-15', 7, 'Кружка', 4), ('2024-05-31', 8, 'Mug', 0)");
  struct Query {
    // The defaults let an entry leave out the period; an entry that gives one must also give
    // extra, since the members are filled in order.
    std::string_view table, extra, from = "2024-03-01", to = "2024-05-31";
  };
  const std::vector<Query> queries = {
      {"campaign_stats", ""},
      {"campaign_stats", "", "2024-03-02", "2024-04-20"},
      {"campaign_stats", R"(,"search":"кружка")"},
      {"campaign_stats", R"(,"filters":[{"column":"nm_id","values":["7"]}])"},
      {"stocks_products", ""},
      {"stocks_products", "", "2024-03-02", "2024-05-31"},
      {"stocks_products", R"(,"search":"mug")"},
      {"stocks_products", R"(,"filters":[{"column":"stock_count","values":["0","4"]}])"},
  };
  std::vector<std::string> kept;
  // These answers have to be collected before the drops below, while the kept days still exist.
  for (const Query& query : queries) kept.push_back(counts(query.table, query.extra, query.from, query.to));
  // Two answers are pinned to numbers, because the comparison at the end would also pass if both
  // ways of counting were wrong alike. The indexes follow the order of the queries: 0 is the plain
  // campaign query and 4 the plain stock one.
  EXPECT_EQ(kept[0], R"({"loaded":4,"shown":4})");
  EXPECT_EQ(kept[4], R"({"loaded":4,"shown":4})");
  // SQLite removes along with a table only the triggers defined on that table; the ones named here
  // outlast both drops and so go by name.
  run("DROP TABLE campaign_day_groups; DROP TABLE stock_product_day_rows; DROP TRIGGER campaign_groups_added; "
      "DROP TRIGGER campaign_groups_removed; DROP TRIGGER campaign_groups_moved; DROP TRIGGER stock_product_rows_added; "
      "DROP TRIGGER stock_product_rows_removed; DROP TRIGGER stock_product_rows_moved");
  for (std::size_t at = 0; at < queries.size(); ++at) {
    const Query& query = queries[at];
    EXPECT_EQ(counts(query.table, query.extra, query.from, query.to), kept[at])
        << query.table << query.extra << " " << query.from << " " << query.to;
  }
}

TEST_F(DataTablesTest, QueriesOfUnknownTablesColumnsAndDirectionsAreRefused) {
  // The orders table exists, as an earlier test writes to it, but it is not one these commands
  // will browse.
  EXPECT_EQ(refused("count_data_rows", R"({"table":"orders","query":{"dateFrom":"2024-03-01","dateTo":"2024-03-31"}})"),
            "Неизвестная таблица: orders");
  EXPECT_EQ(refused("get_data_rows_page", R"({"table":"stocks_products","query":{"dateFrom":"2024-03-01","dateTo":"2024-03-31",)"
                                          R"("sort":[{"column":"buyout_rate_30d","direction":"asc"}]},"fromEnd":false,"limit":50})"),
            "Неизвестная колонка: buyout_rate_30d");
  // The sort is checked even for a count, whose result does not depend on the order.
  EXPECT_EQ(refused("count_data_rows", R"({"table":"analytics","query":{"dateFrom":"2024-03-01","dateTo":"2024-03-31",)"
                                       R"("sort":[{"column":"value","direction":"up"}]}})"),
            "Неизвестное направление сортировки: up");
  // app_type is a stored column, but the listing merges rows across it, so it is not a column of
  // the page. The column is what gets refused here, though both dates are empty.
  EXPECT_EQ(refused("get_data_column_values", R"({"table":"campaign_stats","dateFrom":"","dateTo":"","column":"app_type"})"),
            "Неизвестная колонка: app_type");
}

}  // namespace
}  // namespace quillon::analytics::test
