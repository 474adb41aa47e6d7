// The warehouse-speed tables on the real migrations: run rows and their order, the all-or-nothing
// snapshot insert, the retention prune, and the seeded reference lists.

#include "app/wb_public/store/speed_tables.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/app/db/store_test_support.h"

namespace quillon::wb_public::test {
namespace {

// Unwraps a result, or fails the test and returns an empty value so that the test can go on. The
// error is read only on failure, because the streamed part of a passing expectation is not
// evaluated. T must be default constructible.
template <class T>
T ok(std::expected<T, sqlite::Error> result) {
  EXPECT_TRUE(result) << result.error().message;
  return result ? std::move(*result) : T{};
}

// Everything but the ids is fixed, so two calls with the same arguments repeat the stored key. No
// run row has to exist for the refresh id: several tests store snapshots under run 5 without
// adding it.
NewSpeedSnapshot snapshot(std::int64_t refresh_id, std::int64_t nm_id, std::int64_t wh_id,
                          std::int64_t seller_id = 1) {
  return NewSpeedSnapshot{.refresh_id = refresh_id, .seller_id = seller_id, .nm_id = nm_id, .dest_id = -1,
                          .wh_id = wh_id, .time1_days = 1, .time2_hours = 10, .dist_km = 5, .priority = 3,
                          .qty = 2, .is_top_choice = true};
}

class SpeedTables : public db::test::StoreTest {
 protected:
  // The run stays in the running state; tests that need an ending write it themselves.
  std::int64_t add_run(std::int64_t seller_id, std::string_view started_at) {
    return ok(insert_speed_refresh(db(), seller_id, started_at, 3, 69));
  }
};

TEST_F(SpeedTables, RunsListNewestFirstAndTheHigherIdOnEqualStarts) {
  EXPECT_TRUE(ok(list_speed_refreshes(db(), 1, 0)).empty());
  const auto first = add_run(1, "2025-03-01T10:00:00+03:00");
  // The same start as the first run, so only the higher id can put this one ahead.
  const auto second = add_run(1, "2025-03-01T10:00:00+03:00");
  const auto older = add_run(1, "2025-02-01T10:00:00+03:00");
  // The latest start of all, but of another seller; it would lead the list if the seller were not
  // filtered.
  add_run(2, "2025-04-01T10:00:00+03:00");
  const auto runs = ok(list_speed_refreshes(db(), 1, 10));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].id, second);
  EXPECT_EQ(runs[1].id, first);
  EXPECT_EQ(runs[2].id, older);
  EXPECT_EQ(runs[0].status, "running");
  EXPECT_FALSE(runs[0].completed_at);
  EXPECT_TRUE(ok(list_speed_refreshes(db(), 1, 0)).empty());
  EXPECT_EQ(ok(list_speed_refreshes(db(), 1, 1)).size(), 1u);
}

TEST_F(SpeedTables, FinishingWritesTheEndingAndAnUnknownIdChangesNothing) {
  const auto id = add_run(1, "2025-03-01T10:00:00+03:00");
  ASSERT_TRUE(finish_speed_refresh(db(), id, {.status = "completed", .completed_at = "2025-03-01T10:01:00+03:00",
                                              .requests_sent = 9, .requests_failed = 1, .duration_ms = 1800,
                                              .error_message = std::nullopt, .warnings_json = "[]"}));
  // An update that matches no row still succeeds, so callers cannot learn from the result whether
  // the run exists. Reading that id later gives an empty optional, not an error.
  ASSERT_TRUE(finish_speed_refresh(db(), id + 100, {.status = "failed"}));
  const auto run = ok(get_speed_refresh(db(), id));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, "completed");
  EXPECT_EQ(run->duration_ms, 1800);
  EXPECT_EQ(run->requests_sent, 9);
  EXPECT_EQ(run->warnings_json, "[]");
  EXPECT_FALSE(ok(get_speed_refresh(db(), id + 100)));
}

TEST_F(SpeedTables, ACounterOutsideThirtyTwoBitsFailsTheList) {
  const auto id = add_run(1, "2025-03-01T10:00:00+03:00");
  // 4294967296 is 2^32, one past the largest unsigned 32-bit value. SQLite stores it without
  // complaint, and cutting it to 32 bits would give a plausible 0, so the read has to fail as a
  // whole.
  run(fmt::format("UPDATE wb_warehouse_speed_refresh SET requests_sent = 4294967296 WHERE id = {}", id));
  EXPECT_FALSE(list_speed_refreshes(db(), 1, 10));
}

TEST_F(SpeedTables, SnapshotsRepeatingAStoredKeyAreSkippedAndNotCounted) {
  // The second row repeats the first and the third differs by product, so two of three are stored
  // and counted.
  const std::vector<NewSpeedSnapshot> rows = {snapshot(5, 1, 507), snapshot(5, 1, 507), snapshot(5, 2, 507)};
  EXPECT_EQ(ok(insert_speed_snapshots(db(), rows)), 2u);
  EXPECT_EQ(ok(insert_speed_snapshots(db(), {})), 0u);
  const auto stored = ok(list_speed_snapshots(db(), 5));
  ASSERT_EQ(stored.size(), 2u);
  // The cast compares just the part that was handed in and leaves out the id given by the
  // database.
  EXPECT_EQ(static_cast<const NewSpeedSnapshot&>(stored[1]), rows[2]);
  EXPECT_LT(stored[0].id, stored[1].id);
  EXPECT_TRUE(ok(list_speed_snapshots(db(), 6)).empty());
}

TEST_F(SpeedTables, ABatchWhoseThirdRowFailsStoresNone) {
  // The trigger lets two rows through before it refuses the third. ABORT by itself undoes only the
  // statement that failed, so the zero count below shows that the batch stands or falls as one.
  run("CREATE TRIGGER refuse_nm_3 BEFORE INSERT ON wb_warehouse_speed_snapshot WHEN NEW.nm_id = 3 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::vector<NewSpeedSnapshot> rows = {snapshot(5, 1, 507), snapshot(5, 2, 507), snapshot(5, 3, 507)};
  EXPECT_FALSE(insert_speed_snapshots(db(), rows));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_snapshot"), 0);
}

TEST_F(SpeedTables, PruningKeepsTheNewestRunsOfTheSellerOnly) {
  std::vector<std::int64_t> runs;
  for (int day = 1; day <= 12; ++day) {
    runs.push_back(add_run(1, fmt::format("2025-03-{:02}T10:00:00+03:00", day)));
    ASSERT_TRUE(insert_speed_snapshots(db(), std::vector{snapshot(runs.back(), 1, 507)}));
  }
  // Older than every run of seller 1, so a prune that ignored the seller would remove it first.
  const auto other = add_run(2, "2020-01-01T10:00:00+03:00");
  ASSERT_TRUE(insert_speed_snapshots(db(), std::vector{snapshot(other, 1, 507, 2)}));

  // Of 12 runs the 10 newest stay, which leaves the third one as the lowest id. The snapshots go
  // with their runs: 10 remain for this seller and 1 for the other, 11 in all. A second prune
  // finds nothing to remove.
  EXPECT_EQ(ok(prune_speed_refreshes(db(), 1, 10)), 2u);
  EXPECT_EQ(rows("SELECT id FROM wb_warehouse_speed_refresh WHERE seller_id = 1 ORDER BY id LIMIT 1"),
            std::vector{std::to_string(runs[2])});
  EXPECT_EQ(integer(fmt::format("SELECT COUNT(*) FROM wb_warehouse_speed_snapshot WHERE refresh_id IN ({}, {})",
                                runs[0], runs[1])),
            0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_snapshot"), 11);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_refresh WHERE seller_id = 2"), 1);
  EXPECT_EQ(ok(prune_speed_refreshes(db(), 1, 10)), 0u);
}

TEST_F(SpeedTables, TheSeededCatalogueListsByRegionThenDestination) {
  const auto catalogue = ok(list_dest_catalog(db()));
  ASSERT_EQ(catalogue.size(), 69u);
  // Destination ids are negative and sort as numbers, so the one furthest below zero leads its
  // region.
  EXPECT_EQ(catalogue[0].dest_id, -1298976);
  EXPECT_EQ(catalogue[0].city_name, "Москва Восток");
  for (std::size_t i = 1; i < catalogue.size(); ++i) {
    const auto& [a, b] = std::pair{catalogue[i - 1], catalogue[i]};
    // The comparison is strict, so a destination listed twice within a region would fail too.
    EXPECT_TRUE(a.region_id < b.region_id || (a.region_id == b.region_id && a.dest_id < b.dest_id)) << i;
  }
  // Neither sort key changes, so the altered row is still the first one when the list is read
  // again.
  run("UPDATE wb_dest_catalog SET address = NULL, federal_district = NULL WHERE dest_id = -1298976");
  const auto changed = ok(list_dest_catalog(db()));
  EXPECT_FALSE(changed[0].address);
  EXPECT_FALSE(changed[0].federal_district);
  EXPECT_EQ(ok(list_wb_stores(db())).size(), 177u);
}

TEST_F(SpeedTables, TheDistrictMapLeavesOutInactiveOffices) {
  EXPECT_EQ(ok(list_warehouse_districts(db())).at("Коледино"), "ЦФО");
  // Deactivating keeps the row in the table; the map must drop it by its flag.
  run("UPDATE wb_warehouse_geo SET is_active = 0 WHERE office_name = 'Коледино'");
  const auto districts = ok(list_warehouse_districts(db()));
  EXPECT_FALSE(districts.contains("Коледино"));
  EXPECT_EQ(districts.size(), 110u);
}

TEST_F(SpeedTables, AStorageOperationAfterAFailedHolderAnswersThePoisonedLock) {
  poison_lock();
  const auto runs = list_speed_refreshes(db(), 1, 10);
  // The failure comes back as a value, and it must be confirmed before error() is called, which is
  // undefined on a success.
  ASSERT_FALSE(runs);
  EXPECT_EQ(runs.error().message, "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::wb_public::test
