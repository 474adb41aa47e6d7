// The geography drill-down: the level table, the parent condition as a bound value, the top 10
// buckets and warehouses with shares of all rows, and the error text of the command body.

#include "app/analytics/reads/geo_hierarchy.h"

#include <fmt/format.h>

#include "core/json/json.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

using test::ok;

struct GeoOrder {
  std::string country = "Россия";
  std::string district = "ЦФО";
  std::string region = "Москва";
  std::string warehouse = "Коледино";
  double price = 1;
  std::int64_t nm_id = 5;
  bool cancelled = false;
};

class GeoHierarchyTest : public test::AnalyticsStoreTest {
 protected:
  void order(const GeoOrder& order) {
    run(fmt::format("INSERT INTO orders_geo (date, nm_id, srid, total_price, is_cancel, warehouse, country_name, "
                    "oblast_okrug_name, region_name) VALUES ('2024-05-01', {}, 's{}', {}, {}, '{}', '{}', '{}', '{}')",
                    order.nm_id, ++orders_, order.price, order.cancelled ? 1 : 0, order.warehouse, order.country,
                    order.district, order.region));
  }
  GeoHierarchy drill(std::string_view level, std::optional<std::string> parent = std::nullopt,
                     std::optional<std::int64_t> sku = std::nullopt) {
    return ok(query_geo_hierarchy(db(), "2024-05-01", "2024-05-31", sku, level, parent));
  }
  static std::vector<std::string> names(const std::vector<GeoBucket>& buckets) {
    std::vector<std::string> listed;
    for (const GeoBucket& bucket : buckets) listed.push_back(bucket.name);
    return listed;
  }

 private:
  int orders_ = 0;
};

TEST_F(GeoHierarchyTest, TwelveRegionsGiveTheTopTenWithSharesOfAll) {
  for (int region = 1; region <= 12; ++region) {
    order({.region = fmt::format("Р{:02}", region), .price = static_cast<double>(region)});
  }
  order({.region = "", .price = 1000});  // no region: never a bucket
  const GeoHierarchy result = drill("region");
  EXPECT_EQ(result.total_buckets, 12u);
  ASSERT_EQ(result.buckets.size(), 10u);
  EXPECT_EQ(result.buckets.front(), (GeoBucket{"Р12", 1, 12, 12.0 / 78 * 100}));
  EXPECT_EQ(result.buckets.back(), (GeoBucket{"Р03", 1, 3, 3.0 / 78 * 100}));
  EXPECT_FALSE(result.has_children);
}

TEST_F(GeoHierarchyTest, LevelsChooseTheirColumnsAndParentCondition) {
  order({.country = "Россия", .district = "ЦФО", .region = "Москва", .price = 10});
  order({.country = "Россия", .district = "ПФО", .region = "Казань", .price = 5});
  order({.country = "Казахстан", .district = "ЦФО", .region = "Алматы", .price = 3});
  order({.country = "Россия", .district = "ЦФО", .region = "Тверь", .price = 100, .cancelled = true});

  EXPECT_EQ(names(drill("country").buckets), (std::vector<std::string>{"Россия", "Казахстан"}));
  EXPECT_EQ(drill("country", "Казахстан").buckets, drill("country").buckets);
  EXPECT_EQ(drill("district", "Россия").buckets,
            (std::vector<GeoBucket>{{"ЦФО", 1, 10, 10.0 / 15 * 100}, {"ПФО", 1, 5, 5.0 / 15 * 100}}));
  EXPECT_EQ(names(drill("district").buckets), (std::vector<std::string>{"ЦФО", "ПФО"}));
  EXPECT_EQ(drill("district").buckets[0].orders_count, 2);
  EXPECT_EQ(names(drill("region", "ЦФО").buckets), (std::vector<std::string>{"Москва", "Алматы"}));

  struct Case {
    std::string_view level;
    bool has_children;
  };
  for (const Case& c : {Case{"country", true}, Case{"district", true}, Case{"region", false}, Case{"Region", false},
                        Case{"", false}}) {
    EXPECT_EQ(drill(c.level, "ЦФО").has_children, c.has_children) << c.level;
  }
  // Outside the table: by region, the parent ignored.
  const GeoHierarchy other = drill("Region", "ПФО");
  EXPECT_EQ(names(other.buckets), (std::vector<std::string>{"Москва", "Казань", "Алматы"}));
  EXPECT_EQ(other.level, "Region");
  EXPECT_EQ(other.parent, "ПФО");
}

TEST_F(GeoHierarchyTest, AQuotedParentIsAValueNotStatementText) {
  order({});
  for (std::string_view level : {"district", "region"}) {
    const GeoHierarchy result = drill(level, "' OR 1=1 --");
    EXPECT_TRUE(result.buckets.empty()) << level;
    EXPECT_EQ(result.total_buckets, 0u);
    EXPECT_EQ(result.total_warehouses, 1u);
  }
  EXPECT_EQ(drill("region'; DROP TABLE orders_geo; --").total_buckets, 1u);
}

TEST_F(GeoHierarchyTest, WarehousesAreTheTopTenByOrdersOfAllLevelsAndParents) {
  for (int warehouse = 1; warehouse <= 11; ++warehouse) {
    for (int n = 0; n < warehouse; ++n) {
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

  order({.price = 0});
  const GeoHierarchy zero = drill("region", "ЦФО");
  EXPECT_EQ(zero.buckets, (std::vector<GeoBucket>{{"Москва", 1, 0, 0}}));
  EXPECT_EQ(json::write(zero.buckets[0]), R"({"name":"Москва","orders_count":1,"revenue":0.0,"share_pct":0.0})");
}

TEST_F(GeoHierarchyTest, AStorageErrorBecomesTheCommandsErrorText) {
  run("DROP TABLE orders_geo");
  const auto result = get_geo_hierarchy("2024-05-01", "2024-05-31", std::nullopt, "country", std::nullopt, db());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Ошибка: no such table: orders_geo");
}

}  // namespace
}  // namespace quillon::analytics
