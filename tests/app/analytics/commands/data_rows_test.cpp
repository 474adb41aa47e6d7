// The data page's browser of the metric rows through the command table: pages by key in every
// direction of a multi-key sort, the search and the value filters, the counts (of the search over
// periods that hold every stored day or some of them, beside the rows' own answer) and a column's
// values, the texts numbers take, and the queries refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/analytics/reads/data_page/number_text.h"
#include "core/text/unicode_case.h"
#include "tests/app/analytics/commands/dashboard_rows.h"

namespace quillon::analytics::test {
namespace {

constexpr std::string_view columns = "date, product_id, product_name, metric, value, unit, source";
// Eight rows over three days: two products, the account, names in two scripts.
constexpr std::string_view eight_rows =
    "('2024-03-01', 12, 'Кружка', 'выкупы_руб', 100, 'руб', 'api'), "
    "('2024-03-01', 12, 'Кружка', 'drr_к_заказам_pct', 0.5, '%', 'calc'), "
    "('2024-03-01', 0, '', 'выкупы_руб', 1e-7, 'руб', 'api'), "
    "('2024-03-02', 123, 'Mug', 'выкупы_руб', 2500.25, 'руб', 'api'), "
    "('2024-03-02', 12, 'КРУЖКА большая', 'выкупы_руб', 100, 'руб', 'manual'), "
    "('2024-03-02', 123, 'Mug', 'заказы_шт', 3, 'шт', 'api'), "
    "('2024-03-03', 12, 'Кружка', 'выкупы_руб', -40, 'руб', 'api'), "
    "('2024-03-03', 123, 'Mug', 'заказы_шт', 100, 'шт', 'api')";

class DataRowsTest : public DashboardCommandTest {
 protected:
  DataRowsTest() { fill(eight_rows, columns); }

  // `extra`: the query's members after the period; `start`: the page's start arguments.
  std::string page(std::string_view extra, std::string_view start = R"("fromEnd":false)", int limit = 50) {
    return ok("get_metric_rows_page", fmt::format(R"({{"query":{{"dateFrom":"2024-03-01","dateTo":"2024-03-03"{}}},{},"limit":{}}})",
                                                  extra, start, limit));
  }

  // "date/product/metric" of each row of a page.
  static std::vector<std::string> keys(const std::string& answer) {
    std::vector<std::string> out;
    const json::Value page = parsed(answer);
    for (const json::Value& row : elements(page)) {
      out.push_back(fmt::format("{}/{}/{}", text_of(member(row, "date")), text_of(member(row, "product_id")),
                                text_of(member(row, "metric"))));
    }
    return out;
  }

  // Every row of the query, read a page of `size` at a time forward from the first, and backward
  // from the last; both must list the same rows.
  std::vector<std::string> walk(std::string_view extra, int size) {
    std::vector<std::string> forward;
    std::string start = R"("fromEnd":false)";
    for (int guard = 0; guard < 20; ++guard) {
      const std::string answer = page(extra, start, size);
      const json::Value list = parsed(answer);
      const auto& rows = elements(list);
      if (rows.empty()) break;
      for (const std::string& key : keys(answer)) forward.push_back(key);
      start = fmt::format(R"("after":{},"fromEnd":false)", text_of(rows.back()));
    }
    std::vector<std::string> backward;
    start = R"("fromEnd":true)";
    for (int guard = 0; guard < 20; ++guard) {
      const std::string answer = page(extra, start, size);
      const json::Value list = parsed(answer);
      const auto& rows = elements(list);
      if (rows.empty()) break;
      auto got = keys(answer);
      backward.insert(backward.begin(), got.begin(), got.end());
      start = fmt::format(R"("before":{},"fromEnd":false)", text_of(rows.front()));
    }
    EXPECT_EQ(backward, forward) << extra;
    return forward;
  }
};

TEST_P(DataRowsTest, PagesByKeyListEveryRowOnceInTheOrderOfTheSort) {
  // By date descending, then as the table lists its rows.
  const std::vector<std::string> by_date = {
      "2024-03-03/12/выкупы_руб",  "2024-03-03/123/заказы_шт", "2024-03-02/12/выкупы_руб",
      "2024-03-02/123/выкупы_руб", "2024-03-02/123/заказы_шт", "2024-03-01/0/выкупы_руб",
      "2024-03-01/12/drr_к_заказам_pct", "2024-03-01/12/выкупы_руб"};
  const std::string date_desc = R"(,"sort":[{"column":"date","direction":"desc"}])";
  for (int size : {1, 3, 50}) EXPECT_EQ(walk(date_desc, size), by_date) << size;
  EXPECT_EQ(keys(page(date_desc, R"("fromEnd":true)", 3)),
            (std::vector<std::string>{"2024-03-01/0/выкупы_руб", "2024-03-01/12/drr_к_заказам_pct", "2024-03-01/12/выкупы_руб"}));

  // Value descending, then the metric by the given order (Cyrillic first) ascending.
  const std::string by_value =
      R"(,"sort":[{"column":"value","direction":"desc"},{"column":"metric","direction":"asc","order":["выкупы_руб","заказы_шт","drr_к_заказам_pct"]}])";
  EXPECT_EQ(walk(by_value, 2), (std::vector<std::string>{"2024-03-02/123/выкупы_руб", "2024-03-01/12/выкупы_руб",
                                                        "2024-03-02/12/выкупы_руб", "2024-03-03/123/заказы_шт",
                                                        "2024-03-02/123/заказы_шт", "2024-03-01/12/drr_к_заказам_pct",
                                                        "2024-03-01/0/выкупы_руб", "2024-03-03/12/выкупы_руб"}));
  // A text key without an order compares bytes; a value its order leaves out goes last.
  EXPECT_EQ(walk(R"(,"sort":[{"column":"metric","direction":"asc"},{"column":"product_id","direction":"desc"}])", 3).front(),
            "2024-03-01/12/drr_к_заказам_pct");
  EXPECT_EQ(walk(R"(,"sort":[{"column":"source","direction":"asc","order":["manual","calc"]}])", 4),
            (std::vector<std::string>{"2024-03-02/12/выкупы_руб", "2024-03-01/12/drr_к_заказам_pct", "2024-03-01/0/выкупы_руб",
                                      "2024-03-01/12/выкупы_руб", "2024-03-02/123/выкупы_руб", "2024-03-02/123/заказы_шт",
                                      "2024-03-03/12/выкупы_руб", "2024-03-03/123/заказы_шт"}));
  // By the product name, descending: the name its order leaves out first; one product under two names.
  const std::string by_name = R"(,"sort":[{"column":"product_name","direction":"desc","order":["Кружка","","Mug"]}])";
  for (int size : {1, 3, 50}) {
    EXPECT_EQ(walk(by_name, size), (std::vector<std::string>{"2024-03-02/12/выкупы_руб", "2024-03-02/123/выкупы_руб",
                                                             "2024-03-02/123/заказы_шт", "2024-03-03/123/заказы_шт",
                                                             "2024-03-01/0/выкупы_руб", "2024-03-01/12/drr_к_заказам_pct",
                                                             "2024-03-01/12/выкупы_руб", "2024-03-03/12/выкупы_руб"}))
        << size;
  }
  EXPECT_EQ(walk(R"(,"filters":[{"column":"metric","values":["заказы_шт"]}],"sort":[{"column":"product_name","direction":"asc","order":["Кружка","","Mug"]}])", 1),
            (std::vector<std::string>{"2024-03-02/123/заказы_шт", "2024-03-03/123/заказы_шт"}));
}

TEST_P(DataRowsTest, TheSearchAndTheFiltersNarrowTheRowsAndTheirCount) {
  const auto counted = [&](std::string_view extra) {
    return ok("count_metric_rows", fmt::format(R"({{"query":{{"dateFrom":"2024-03-01","dateTo":"2024-03-03"{}}}}})", extra));
  };
  EXPECT_EQ(counted(""), R"({"loaded":8,"shown":8})");
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      // The name lower-cased in full, whatever its case.
      {R"(,"search":"КРУЖ")", {"2024-03-03/12/выкупы_руб", "2024-03-02/12/выкупы_руб", "2024-03-01/12/drr_к_заказам_pct",
                                "2024-03-01/12/выкупы_руб"}},
      // One of the two names a product takes, and a name with the metrics that hold the text.
      {R"(,"search":"большая")", {"2024-03-02/12/выкупы_руб"}},
      {R"(,"search":"drr")", {"2024-03-01/12/drr_к_заказам_pct"}},
      {R"(,"search":"mug")", {"2024-03-03/123/заказы_шт", "2024-03-02/123/выкупы_руб", "2024-03-02/123/заказы_шт"}},
      // The metric, or the product id's text.
      {R"(,"search":"Заказы")", {"2024-03-03/123/заказы_шт", "2024-03-02/123/заказы_шт"}},
      {R"(,"search":"23")", {"2024-03-03/123/заказы_шт", "2024-03-02/123/выкупы_руб", "2024-03-02/123/заказы_шт"}},
      // Numbers by the texts the interface writes for them.
      {R"(,"filters":[{"column":"value","values":["100","1e-7","0.10"]}])",
       {"2024-03-03/123/заказы_шт", "2024-03-02/12/выкупы_руб", "2024-03-01/0/выкупы_руб", "2024-03-01/12/выкупы_руб"}},
      {R"(,"filters":[{"column":"product_id","values":["0","123"]},{"column":"unit","values":["шт"]}])",
       {"2024-03-03/123/заказы_шт", "2024-03-02/123/заказы_шт"}},
      {R"(,"filters":[{"column":"product_name","values":[""]}])", {"2024-03-01/0/выкупы_руб"}},
      {R"(,"filters":[{"column":"metric","values":[]}],"search":"")", {}},
  };
  const std::string sort = R"(,"sort":[{"column":"date","direction":"desc"}])";
  for (const auto& [extra, expected] : cases) {
    if (expected.empty()) {
      EXPECT_EQ(counted(extra), R"({"loaded":8,"shown":8})") << extra;
      continue;
    }
    EXPECT_EQ(walk(extra + sort, 2), expected) << extra;
    EXPECT_EQ(counted(extra), fmt::format(R"({{"loaded":8,"shown":{}}})", expected.size())) << extra;
  }
}

// The rows the search lets through, as the rows themselves tell: in the period, a name or metric
// that holds the text in full lower case, or the product id's text; by date descending, then as
// the table lists its rows.
std::vector<std::string> searched_rows(db::Database& database, std::string_view from, std::string_view to,
                                       std::string_view search) {
  const std::string needle = text::full_lower_case(search);
  auto rows = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT date || '/' || product_id || '/' || metric FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 "
        "AND (folded_contains(product_name, ?3) OR folded_contains(metric, ?3) OR instr(CAST(product_id AS TEXT), ?3) > 0) "
        "ORDER BY date DESC, product_id, metric",
        {from, to, needle}, sqlite::first_column<std::string>);
  });
  EXPECT_TRUE(rows) << rows.error().message;
  return rows.value_or(std::vector<std::string>{});
}

TEST_P(DataRowsTest, TheSearchListsAndCountsThePeriodsRowsWhetherOrNotItHoldsEveryDay) {
  // A fourth day on which the product renamed on the second day takes that name again; days of the
  // months around, on which it takes a third name after the month's edge.
  fill("('2024-03-04', 12, 'КРУЖКА большая', 'заказы_шт', 5, 'шт', 'api'), "
       "('2024-03-04', 123, 'Mug', 'заказы_шт', 7, 'шт', 'api'), "
       "('2024-02-28', 123, 'Mug', 'заказы_шт', 2, 'шт', 'api'), "
       "('2024-02-29', 12, 'Кружка', 'выкупы_руб', 10, 'руб', 'api'), "
       "('2024-02-29', 123, 'Mug', 'выкупы_руб', 20, 'руб', 'api'), "
       "('2024-04-01', 12, 'Кружка-термос', 'выкупы_руб', 30, 'руб', 'api'), "
       "('2024-04-01', 0, '', 'заказы_шт', 1, 'шт', 'api'), "
       "('2024-04-02', 123, 'Mug', 'заказы_шт', 4, 'шт', 'api'), "
       "('2024-04-02', 12, 'Кружка', 'заказы_шт', 6, 'шт', 'api')",
       columns);
  const auto query = [](std::string_view from, std::string_view to, std::string_view search) {
    return fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","search":"{}","sort":[{{"column":"date","direction":"desc"}}]}})",
                       from, to, search);
  };
  const std::vector<std::pair<std::string, std::string>> periods = {
      {"2024-03-01", "2024-03-04"}, {"2024-02-01", "2024-04-30"}, {"2024-03-01", "2024-03-03"},
      {"2024-03-02", "2024-03-03"}, {"2024-03-01", "2024-03-01"}, {"2024-03-04", "2024-03-04"},
      {"2024-02-29", "2024-03-02"}, {"2024-02-28", "2024-04-01"}, {"2024-03-02", "2024-04-30"},
      {"2024-02-01", "2024-03-31"}, {"2024-03-01", "2024-04-01"}};
  for (const auto& [from, to] : periods) {
    for (std::string_view search : {"большая", "КРУЖ", "mug", "23", "0", "термос", "заказы", "drr", "нет такого"}) {
      const std::vector<std::string> expected = searched_rows(db(), from, to, search);
      const std::string page = ok("get_metric_rows_page",
                                  fmt::format(R"({{"query":{},"fromEnd":false,"limit":50}})", query(from, to, search)));
      EXPECT_EQ(keys(page), expected) << from << ".." << to << " " << search;
      const json::Value counts = answer("count_metric_rows", fmt::format(R"({{"query":{}}})", query(from, to, search)));
      EXPECT_EQ(text_of(member(counts, "shown")), std::to_string(expected.size())) << from << ".." << to << " " << search;
    }
  }
  // The renamed product's rows under its second name, on the days of the period only.
  EXPECT_EQ(searched_rows(db(), "2024-03-02", "2024-03-03", "большая"), std::vector<std::string>{"2024-03-02/12/выкупы_руб"});
  const auto names = [&](std::string_view from, std::string_view to) {
    return ok("get_metric_column_values", fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","column":"product_name"}})", from, to));
  };
  EXPECT_EQ(names("2024-03-01", "2024-03-04"), R"({"values":["","Mug","КРУЖКА большая","Кружка"],"complete":true})");
  EXPECT_EQ(names("2024-03-03", "2024-03-04"), R"({"values":["Mug","КРУЖКА большая","Кружка"],"complete":true})");
  EXPECT_EQ(names("2024-03-04", "2024-03-04"), R"({"values":["Mug","КРУЖКА большая"],"complete":true})");
}

TEST_P(DataRowsTest, AColumnsValuesAreItsDistinctTexts) {
  const auto values = [&](std::string_view column, std::string_view to = "2024-03-03") {
    return ok("get_metric_column_values", fmt::format(R"({{"dateFrom":"2024-03-01","dateTo":"{}","column":"{}"}})", to, column));
  };
  EXPECT_EQ(values("value"), R"({"values":["-40","0.5","100","1e-7","2500.25","3"],"complete":true})");
  EXPECT_EQ(values("product_id"), R"({"values":["0","12","123"],"complete":true})");
  EXPECT_EQ(values("product_name", "2024-03-01"), R"({"values":["","Кружка"],"complete":true})");
  EXPECT_EQ(values("date"), R"({"values":["2024-03-01","2024-03-02","2024-03-03"],"complete":true})");
  EXPECT_EQ(values("metric", "2024-03-01"), R"({"values":["drr_к_заказам_pct","выкупы_руб"],"complete":true})");
  EXPECT_EQ(values("source"), R"({"values":["api","calc","manual"],"complete":true})");
}

TEST_P(DataRowsTest, AQueryOfAnUnknownColumnOrWithTwoStartsIsRefused) {
  EXPECT_EQ(refused("get_metric_rows_page",
                   R"({"query":{"dateFrom":"2024-03-01","dateTo":"2024-03-03","sort":[{"column":"id","direction":"asc"}]},"fromEnd":false,"limit":5})"),
            "Неизвестная колонка: id");
  EXPECT_EQ(refused("count_metric_rows",
                   R"({"query":{"dateFrom":"2024-03-01","dateTo":"2024-03-03","sort":[{"column":"date","direction":"up"}]}})"),
            "Неизвестное направление сортировки: up");
  EXPECT_EQ(refused("get_metric_column_values", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-03","column":"seller_id"})"),
            "Неизвестная колонка: seller_id");
  EXPECT_EQ(refused("get_metric_rows_page",
                   R"({"query":{"dateFrom":"2024-03-01","dateTo":"2024-03-03"},"after":{"date":"2024-03-01","product_id":0,"product_name":"","metric":"m","value":1,"unit":"","source":""},"fromEnd":true,"limit":5})"),
            "Страница начинается в одном месте: после строки, перед строкой или в конце");
}

INSTANTIATE_TEST_SUITE_P(Sums, DataRowsTest, ::testing::Bool(), kept_or_rows);

TEST(ScriptNumberText, WritesNumbersAsTheInterfaceDoes) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},         {-0.0, "0"},          {100, "100"},           {2500.25, "2500.25"},
      {-40, "-40"},     {0.1 + 0.2, "0.30000000000000004"},           {1e-6, "0.000001"},
      {1e-7, "1e-7"},   {1.5e-7, "1.5e-7"},   {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},  {-2.5e22, "-2.5e+22"}, {0.000123, "0.000123"}, {12345.678, "12345.678"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(script_number_text(number), text) << text;
}

}  // namespace
}  // namespace quillon::analytics::test
