// The geography drill-down: the level table, the parent condition as a bound value, the top 10
// buckets and warehouses with shares of all rows, and the error text of the command body.

#include "app/analytics/reads/geo_hierarchy.h"

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

using test::ok;

// An order any test can use as it is: not cancelled, inside the May period that `drill` asks for,
// at price 1 so that revenue equals the number of orders. Tests override fields by designated
// initializers, which must follow the declaration order, so moving a field here breaks their
// calls.
struct GeoOrder {
  std::string country = "Россия";
  std::string district = "ЦФО";
  std::string region = "Москва";
  std::string warehouse = "Коледино";
  double price = 1;
  std::int64_t nm_id = 5;
  bool cancelled = false;
  std::string date = "2024-05-01";
};

// Each test starts with its own fixture and writes its orders before it reads. `order` fills the
// one table the read walks, and `drill` reads it back for a fixed period, so a test varies only
// the level, the parent and the product.
class GeoHierarchyTest : public test::AnalyticsStoreTest {
 protected:
  // The values are pasted between quotes, so a name given here must not hold a single quote. The
  // counter makes srids s1, s2 and so on, which keeps otherwise equal orders apart as separate
  // rows.
  void order(const GeoOrder& order) {
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, total_price, is_cancel, warehouse, country_name, "
                    "oblast_okrug_name, region_name) VALUES ('{}', {}, 's{}', {}, {}, '{}', '{}', '{}', '{}')",
                    order.date, order.nm_id, ++orders_, order.price, order.cancelled ? 1 : 0, order.warehouse, order.country,
                    order.district, order.region));
  }
  // No parent and no sku mean no narrowing. An empty string as the parent is not the same: it is
  // passed on as a value to match.
  GeoHierarchy drill(std::string_view level, std::optional<std::string> parent = std::nullopt,
                     std::optional<std::int64_t> sku = std::nullopt) {
    return ok(query_geo_hierarchy(db(), "2024-05-01", "2024-05-31", sku, level, parent));
  }
  // Keeps the order of the buckets, so comparing the names also checks the sorting.
  static std::vector<std::string> names(const std::vector<GeoBucket>& buckets) {
    std::vector<std::string> listed;
    for (const GeoBucket& bucket : buckets) listed.push_back(bucket.name);
    return listed;
  }

 private:
  int orders_ = 0;
};

// Revenues 1 to 12 sum to 78. The ten greatest are 12 down to 3, so Р01 and Р02 are cut from the
// list but still count in `total_buckets` and in the 78.
TEST_F(GeoHierarchyTest, TwelveRegionsGiveTheTopTenWithSharesOfAll) {
  for (int region = 1; region <= 12; ++region) {
    order({.region = fmt::format("Р{:02}", region), .price = static_cast<double>(region)});
  }
  order({.region = "", .price = 1000});  // no region: never a bucket
  const GeoHierarchy result = drill("region");
  EXPECT_EQ(result.total_buckets, 12u);
  ASSERT_EQ(result.buckets.size(), 10u);
  // The order of 1000 without a region stays out of the divisor as well: 12 / 78 is about 15.4 %,
  // where 12 / 1078 would be about 1.1 %.
  EXPECT_EQ(result.buckets.front(), (GeoBucket{"Р12", 1, 12, 12.0 / 78 * 100}));
  EXPECT_EQ(result.buckets.back(), (GeoBucket{"Р03", 1, 3, 3.0 / 78 * 100}));
  EXPECT_FALSE(result.has_children);
}

// The cancelled order of 100 would lead its country, district and region if it were counted, so
// each expected order of names also shows that it is left out.
TEST_F(GeoHierarchyTest, LevelsChooseTheirColumnsAndParentCondition) {
  order({.country = "Россия", .district = "ЦФО", .region = "Москва", .price = 10});
  order({.country = "Россия", .district = "ПФО", .region = "Казань", .price = 5});
  order({.country = "Казахстан", .district = "ЦФО", .region = "Алматы", .price = 3});
  order({.country = "Россия", .district = "ЦФО", .region = "Тверь", .price = 100, .cancelled = true});

  EXPECT_EQ(names(drill("country").buckets), (std::vector<std::string>{"Россия", "Казахстан"}));
  // A country has no level above it, so the parent changes nothing here.
  EXPECT_EQ(drill("country", "Казахстан").buckets, drill("country").buckets);
  // Only Russian orders are left, and the shares are of their 15, not of all 18.
  EXPECT_EQ(drill("district", "Россия").buckets,
            (std::vector<GeoBucket>{{"ЦФО", 1, 10, 10.0 / 15 * 100}, {"ПФО", 1, 5, 5.0 / 15 * 100}}));
  EXPECT_EQ(names(drill("district").buckets), (std::vector<std::string>{"ЦФО", "ПФО"}));
  // Without a parent the same district of two countries is one bucket: Москва at 10 and Алматы at
  // 3.
  EXPECT_EQ(drill("district").buckets[0].orders_count, 2);
  EXPECT_EQ(names(drill("region", "ЦФО").buckets), (std::vector<std::string>{"Москва", "Алматы"}));

  struct Case {
    std::string_view level;
    bool has_children;
  };
  // `has_children` follows from the level alone. With "ЦФО" as the parent the district level
  // matches no country and has no buckets, yet still answers true. Level names are case-sensitive,
  // so "Region" is not "region".
  for (const Case& c : {Case{"country", true}, Case{"district", true}, Case{"region", false}, Case{"Region", false},
                        Case{"", false}}) {
    EXPECT_EQ(drill(c.level, "ЦФО").has_children, c.has_children) << c.level;
  }
  // Outside the table: by region, the parent ignored.
  const GeoHierarchy other = drill("Region", "ПФО");
  // Revenues 10, 5 and 3. Had the parent applied, only Казань would be left. The result still
  // repeats the level and parent as they were asked for.
  EXPECT_EQ(names(other.buckets), (std::vector<std::string>{"Москва", "Казань", "Алматы"}));
  EXPECT_EQ(other.level, "Region");
  EXPECT_EQ(other.parent, "ПФО");
}

// Pasted into the statement, this parent would make the condition true for the stored order and
// give a bucket. The country level is not tried, as it ignores its parent.
TEST_F(GeoHierarchyTest, AQuotedParentIsAValueNotStatementText) {
  order({});
  for (std::string_view level : {"district", "region"}) {
    const GeoHierarchy result = drill(level, "' OR 1=1 --");
    EXPECT_TRUE(result.buckets.empty()) << level;
    EXPECT_EQ(result.total_buckets, 0u);
    // The warehouses are not narrowed by the parent, so the order's one is still found.
    EXPECT_EQ(result.total_warehouses, 1u);
  }
  // A level only selects a column. This text is no known level, so it reads by region and finds
  // the single Москва.
  EXPECT_EQ(drill("region'; DROP TABLE orders_geo; --").total_buckets, 1u);
}

// Warehouse number k gets k orders, 66 in all, and one more for С11 makes 67. The order without a
// warehouse adds nothing to that total.
TEST_F(GeoHierarchyTest, WarehousesAreTheTopTenByOrdersOfAllLevelsAndParents) {
  for (int warehouse = 1; warehouse <= 11; ++warehouse) {
    for (int n = 0; n < warehouse; ++n) {
      // Countries alternate from Казахстан, so the only order of С01 is not Russian. Counting 11
      // warehouses under the parent "Россия" therefore shows that the parent does not narrow them.
      order({.country = n % 2 ? "Россия" : "Казахстан", .warehouse = fmt::format("С{:02}", warehouse)});
    }
  }
  order({.warehouse = ""});
  order({.warehouse = "С11", .nm_id = 6});
  const GeoHierarchy result = drill("district", "Россия");
  EXPECT_EQ(result.total_warehouses, 11u);
  ASSERT_EQ(result.warehouses.size(), 10u);
  EXPECT_EQ(result.warehouses.front(), (GeoBucket{"С11", 12, 12, 12.0 / 67 * 100}));
  EXPECT_EQ(result.warehouses.back().name, "С02");

  // The product does narrow both lists: its single order is the whole of each.
  const GeoHierarchy of_product = drill("country", std::nullopt, 6);
  EXPECT_EQ(of_product.warehouses, (std::vector<GeoBucket>{{"С11", 1, 1, 100}}));
  EXPECT_EQ(names(of_product.buckets), (std::vector<std::string>{"Россия"}));
}

TEST_F(GeoHierarchyTest, AnEmptyOrZeroRevenuePeriod) {
  const GeoHierarchy empty = drill("country");
  EXPECT_EQ(empty, (GeoHierarchy{"country", std::nullopt, {}, 0, true, {}, 0}));
  EXPECT_EQ(json::write(empty),
            R"({"level":"country","parent":null,"buckets":[],"total_buckets":0,"has_children":true,)"
            R"("warehouses":[],"total_warehouses":0})");

  // With a total revenue of zero the share is 0, not the result of 0 / 0, and the bucket still
  // appears with its order.
  order({.price = 0});
  const GeoHierarchy zero = drill("region", "ЦФО");
  EXPECT_EQ(zero.buckets, (std::vector<GeoBucket>{{"Москва", 1, 0, 0}}));
  EXPECT_EQ(json::write(zero.buckets[0]), R"({"name":"Москва","orders_count":1,"revenue":0.0,"share_pct":0.0})");
}

// The drill-down as it was read before both lists came from one walk of the orders: a grouped
// statement for each list, the buckets within the parent, sorted by SQLite.
struct OracleStatement {
  std::string_view level;
  // The column put in place of {0}, not a whole statement.
  std::string_view sql;
  std::optional<std::string> parent;
};
// {0} is the level's column, {1} the product condition and {2} the parent condition, the last two
// empty when unused. Equal revenues go by name.
constexpr std::string_view oracle_buckets_sql =
    "SELECT {0}, COUNT(*), COALESCE(SUM(total_price), 0.0) FROM orders_geo WHERE date >= ?1 AND date <= ?2 "
    "AND is_cancel = 0 AND {0} <> ''{1}{2} GROUP BY {0} ORDER BY 3 DESC, {0} ASC";
// Sorted by the number of orders, not by revenue, and with no place for a parent condition.
constexpr std::string_view oracle_warehouses_sql =
    "SELECT warehouse, COUNT(*), COALESCE(SUM(total_price), 0.0) FROM orders_geo WHERE date >= ?1 AND date <= ?2 "
    "AND is_cancel = 0 AND warehouse <> ''{} GROUP BY warehouse ORDER BY 2 DESC, warehouse ASC";

struct OracleRow {
  std::string name;
  std::int64_t orders_count = 0;
  double revenue = 0;

  // The fields stand in the order of the statements' three columns, which carry no aliases to
  // match these names.
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"OracleRow", {
        field<&OracleRow::name>("name"),
        field<&OracleRow::orders_count>("orders_count"),
        field<&OracleRow::revenue>("revenue"),
    }};
    return table;
  }
};

TEST_F(GeoHierarchyTest, BothListsAreThoseOfTheGroupedStatements) {
  // Three weeks around the period, two products, cancelled orders and empty names among them.
  const std::string_view countries[] = {"Россия", "Казахстан", ""};
  const std::string_view districts[] = {"ЦФО", "СЗФО", "ПФО", ""};
  const std::string_view regions[] = {"Москва", "Тверь", "Казань", "Самара", "Псков", ""};
  const std::string_view warehouses[] = {"Коледино", "Казань", "Подольск", "Тула", ""};
  // The different remainders mix the properties. Index 20 is product 5 on 05-20 at 30.03 + 7.40 =
  // 37.43, with no country, in ЦФО, Москва and Коледино. Remainders 0 to 2 of 21 fall on 04-30,
  // before the period.
  for (int index = 0; index < 600; ++index) {
    order({.country = std::string(countries[index % 3]), .district = std::string(districts[index % 4]),
           .region = std::string(regions[index % 6 == 5 ? 5 : index % 5]), .warehouse = std::string(warehouses[index % 5]),
           .price = 10.01 * (index % 17) + 0.37 * index, .nm_id = 5 + index % 2, .cancelled = index % 13 == 0,
           .date = fmt::format("2024-{}", index % 21 < 3 ? "04-30" : fmt::format("05-{:02}", index % 21))});
  }
  // The empty parent selects orders without a district, unlike no parent at all. "city" is no
  // known level, so it reads by region and drops its parent.
  const OracleStatement cases[] = {
      {"country", "country_name", std::nullopt},
      {"district", "oblast_okrug_name", std::nullopt},
      {"district", "oblast_okrug_name", "Россия"},
      {"region", "region_name", "ЦФО"},
      {"region", "region_name", ""},
      {"city", "region_name", "ЦФО"},
  };
  const std::string_view parent_columns[] = {"", "country_name", "oblast_okrug_name"};
  for (const OracleStatement& oracle : cases) {
    for (const std::optional<std::int64_t> sku : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{6}}) {
      const std::string_view parent_column =
          oracle.level == "district" ? parent_columns[1] : oracle.level == "region" ? parent_columns[2] : parent_columns[0];
      const bool with_parent = oracle.parent && !parent_column.empty();
      const std::string product = sku ? " AND nm_id = ?3" : "";
      const std::string parent = with_parent ? fmt::format(" AND {} = ?4", parent_column) : "";
      // Positions are fixed: ?3 is the product and ?4 the parent. Callers bind only up to the
      // highest number in their statement, so a parent without a product still needs all four.
      const sqlite::Param params[] = {"2024-05-01", "2024-05-31", sku, oracle.parent};
      const auto rows = [&](const std::string& sql, std::size_t count) {
        return ok(db().with_connection([&](sqlite::Connection& connection) {
          return connection.query_rows(sql, std::span<const sqlite::Param>(params, count), sqlite::read_record<OracleRow>);
        }));
      };
      const std::vector<OracleRow> buckets =
          rows(fmt::format(fmt::runtime(oracle_buckets_sql), oracle.sql, product, parent), with_parent ? 4 : sku ? 3 : 2);
      const std::vector<OracleRow> stores = rows(fmt::format(fmt::runtime(oracle_warehouses_sql), product), sku ? 3 : 2);
      const GeoHierarchy read = drill(oracle.level, oracle.parent, sku);
      const std::string label = fmt::format("{} {} {}", oracle.level, oracle.parent.value_or("-"), sku.value_or(0));
      // The sizes are asserted first, so the loop cannot index past either list. Revenues are
      // compared with a tolerance because adding doubles in another order can change the last
      // digits.
      const auto same = [&](const std::vector<GeoBucket>& shown, std::uint64_t total, const std::vector<OracleRow>& all) {
        ASSERT_EQ(total, all.size()) << label;
        ASSERT_EQ(shown.size(), std::min<std::size_t>(all.size(), 10)) << label;
        for (std::size_t row = 0; row < shown.size(); ++row) {
          EXPECT_EQ(shown[row].name, all[row].name) << label << " " << row;
          EXPECT_EQ(shown[row].orders_count, all[row].orders_count) << label << " " << row;
          EXPECT_NEAR(shown[row].revenue, all[row].revenue, 1e-6) << label << " " << row;
        }
      };
      same(read.buckets, read.total_buckets, buckets);
      same(read.warehouses, read.total_warehouses, stores);
      // Keeps the comparison from passing on two empty lists.
      EXPECT_GT(read.total_warehouses, 0u) << label;
    }
  }
}

TEST_F(GeoHierarchyTest, AStorageErrorBecomesTheCommandsErrorText) {
  run("DROP TABLE orders_geo");
  const auto result = get_geo_hierarchy("2024-05-01", "2024-05-31", std::nullopt, "country", std::nullopt, db());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Ошибка: no such table: orders_geo");
}

}  // namespace
}  // namespace quillon::analytics
