// Supplies as the list synchronisation, the detail download and the materialisation write them:
// which stored values a later write keeps, and the listed form.

#include "app/db/supplies.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/db/open.h"
#include "core/json/json.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

// A supply as the detail download hands it in.
SupplyRow detailed(std::int64_t id) {
  SupplyRow row;
  row.wb_supply_id = id;
  row.wb_preorder_id = 42;
  row.status_id = 5;
  row.box_type_id = 2;
  row.create_date = "2024-05-01T10:00:00";
  row.supply_date = "2024-05-02";
  row.fact_date = "2024-05-03";
  row.updated_date = "2024-05-03T12:00:00";
  row.warehouse_id = 507;
  row.warehouse_name = "Коледино";
  row.actual_warehouse_id = 508;
  row.actual_warehouse_name = "Электросталь";
  row.acceptance_cost = 1500;
  row.total_quantity = 120;
  row.notes = "n";
  // Not a timestamp, so it cannot match the date pattern of the first test: the listed value must
  // come from the store, not the caller.
  row.synced_at = "ignored";
  return row;
}

// The same supply as the list synchronisation hands it in: no warehouse, cost or quantity.
SupplyRow listed(std::int64_t id) {
  SupplyRow row;
  row.wb_supply_id = id;
  // Differs from the 5 in detailed(), so a test can tell which write the stored status came from.
  row.status_id = 6;
  row.box_type_id = 2;
  row.create_date = "2024-05-01T10:00:00";
  return row;
}

class Supplies : public StoreTest {
 protected:
  std::int64_t upsert(std::vector<SupplyRow> rows, std::optional<std::int64_t> seller = std::nullopt) {
    auto written = upsert_supplies(db(), rows, seller);
    EXPECT_TRUE(written) << written.error().message;
    // No real count is -1, so a failed write also fails the caller's comparison.
    return written.value_or(-1);
  }
  std::vector<SupplyRow> list() {
    auto rows = list_supplies(db());
    EXPECT_TRUE(rows) << rows.error().message;
    return rows.value_or(std::vector<SupplyRow>{});
  }
};

TEST_F(Supplies, AListWriteKeepsWhatOnlyTheDetailsCarry) {
  EXPECT_EQ(upsert({detailed(7001)}), 1);
  EXPECT_EQ(upsert({listed(7001)}), 1);
  const auto supplies = list();
  ASSERT_EQ(supplies.size(), 1u);
  const auto written = json::write(supplies[0]).value();
  // The second write decides the status (6, not 5) and clears the three dates that a list row
  // lacks. The preorder id, warehouses, cost, quantity and notes survive from the first write. A
  // pattern is used because synced_at is set at write time.
  EXPECT_TRUE(std::regex_match(
      written,
      std::regex(R"(\{"wb_supply_id":7001,"wb_preorder_id":42,"status_id":6,"box_type_id":2,)"
                 R"("create_date":"2024-05-01T10:00:00","supply_date":null,"fact_date":null,"updated_date":null,)"
                 R"("warehouse_id":507,"warehouse_name":"Коледино","actual_warehouse_id":508,)"
                 R"("actual_warehouse_name":"Электросталь","acceptance_cost":1500\.0,"total_quantity":120,)"
                 R"("notes":"n","synced_at":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"\})")))
      << written;

  auto changed = detailed(7001);
  changed.notes = "new";
  changed.warehouse_name = "Тула";
  changed.total_quantity = 7;
  upsert({changed});
  // A second detail write replaces the warehouse name and the quantity, but the notes stay "n":
  // once stored, they are not overwritten, even by details.
  EXPECT_EQ(rows("SELECT notes, warehouse_name, total_quantity FROM supplies"),
            (std::vector<std::string>{"n|Тула|7"}));
}

TEST_F(Supplies, SyncedAtIsRenewedOnEveryWrite) {
  upsert({detailed(1)});
  // Backdated by hand, since two writes in one test could otherwise carry the same time and hide a
  // missing renewal.
  run("UPDATE supplies SET synced_at = '2000-01-01 00:00:00'");
  upsert({listed(1)});
  EXPECT_EQ(integer("SELECT count(*) FROM supplies WHERE synced_at = '2000-01-01 00:00:00'"), 0);
}

TEST_F(Supplies, ListsByShippingOrCreationDateNewestFirstThenHighestId) {
  // The shipping date counts before the creation date: supply 1 sorts under 05-10, below the two
  // created on 05-20. Those tie, and the higher id goes first, which gives 3, 2, 1.
  auto shipped = listed(1);
  shipped.fact_date = "2024-05-10";
  auto created = listed(2);
  created.create_date = "2024-05-20";
  auto same_day = listed(3);
  same_day.create_date = "2024-05-20";
  EXPECT_EQ(upsert({shipped, created, same_day}), 3);
  std::vector<std::int64_t> order;
  for (const auto& supply : list()) order.push_back(supply.wb_supply_id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{3, 2, 1}));
  // An empty list is a successful write of zero rows, not an error.
  EXPECT_EQ(upsert({}), 0);
}

TEST_F(Supplies, ANewSupplyTakesTheGivenSellerAndAnUpdateKeepsIt) {
  upsert({listed(1)}, 2);
  upsert({listed(2)});
  // The row exists by now, so seller 3 is ignored and 2 stays. Supply 2 was written without a
  // seller and is stored with 1.
  upsert({listed(1)}, 3);
  EXPECT_EQ(rows("SELECT wb_supply_id, seller_id FROM supplies ORDER BY wb_supply_id"),
            (std::vector<std::string>{"1|2", "2|1"}));
}

TEST_F(Supplies, AFailingRowStopsTheWriteAndKeepsTheRowsBeforeIt) {
  // ABORT undoes only the failing insert and passes its text on as the error message. Row 1
  // therefore stays and row 3 is never written: the batch is not all or nothing.
  run("CREATE TRIGGER refuse_second BEFORE INSERT ON supplies WHEN NEW.wb_supply_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto written = upsert_supplies(db(), std::vector{listed(1), listed(2), listed(3)});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "refused");
  EXPECT_EQ(rows("SELECT wb_supply_id FROM supplies"), (std::vector<std::string>{"1"}));
}

TEST(SuppliesOnThePlaceholder, AreWrittenWithoutASellerColumn) {
  // No migrations run here, so the write has to cope with the schema the opener itself leaves.
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  auto written = upsert_supplies(**database, std::vector{listed(1)});
  EXPECT_TRUE(written) << written.error().message;
}

}  // namespace
}  // namespace quillon::db::test
