// The rows that the import's emptiness check counts as the seller's: none in a vault that holds
// only its seeds, however long ago they were made; an edited seed, a synchronised day or a row of
// the seller's own count; a deleted seed, a moved write stamp and the help texts do not.

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/import/seeded_rows.h"

namespace quillon::vault::test {
namespace {

using Counts = std::map<std::string, std::uint64_t>;

class SeededRowsTest : public VaultTest {
 protected:
  // The live vault is seeded at the clock's start; the reference forty days later, so that every
  // write stamp of a seed differs between them.
  void SetUp() override {
    put_database(13);
    clock_.advance(std::chrono::hours(24 * 40));
    if (!db::open_database(reference_)) throw std::runtime_error("database core set-up failed");
    auto connection = open_plain(reference_);
    if (!run_migrations(connection, 13, "other-vault", "0.1.0")) throw std::runtime_error("migration failed");
  }

  Counts data_rows() {
    auto live = connect();
    auto seeded = open_plain(reference_);
    auto counted = count_data_rows(live, seeded);
    if (!counted) throw std::runtime_error(counted.error().message());
    return *counted;
  }

  testing::TempFolder work_;
  fs::path reference_ = work_.path() / "seeds.db";
};

TEST_F(SeededRowsTest, AVaultOfSeedsAloneHoldsNoData) {
  {
    auto live = connect();
    auto seeded = open_plain(reference_);
    const std::string first_rule = "SELECT created_at FROM response_rules ORDER BY id LIMIT 1";
    ASSERT_NE(text_of(live, first_rule), text_of(seeded, first_rule));
    ASSERT_GT(integer_of(live, "SELECT COUNT(*) FROM wb_dest_catalog"), 0);
  }
  EXPECT_EQ(data_rows(), Counts{});
}

TEST_F(SeededRowsTest, WhatTheSellerChangedCountsAndWhatTheyRemovedDoesNot) {
  const struct {
    std::string_view name;
    std::string_view sql;
    Counts data;
  } cases[] = {
      {"an edited rule", "UPDATE response_rules SET text_regex = 'спасибо' WHERE id = 1", {{"response_rules", 1}}},
      {"a rule switched off", "UPDATE response_rules SET enabled = 0, updated_at = '2025-04-11T09:00:00+00:00' WHERE id = 2",
       {{"response_rules", 1}}},
      {"a synchronised day",
       "INSERT INTO orders (date, nm_id, quantity, total_price) VALUES ('2025-02-28', 101, 1, 990.0);"
       "UPDATE sync_cursors SET last_success_date = '2025-02-28' WHERE endpoint = 'wb_orders';",
       {{"orders", 1}, {"sync_cursors", 1}}},
      {"a seed's twin under another key",
       "INSERT INTO global_constants (key, value, unit, description)"
       " SELECT key || '_2', value, unit, description FROM global_constants ORDER BY id LIMIT 1;",
       {{"global_constants", 1}}},
      {"a constant of the seller's", "UPDATE global_constants SET value = value + 1 WHERE id = 1", {{"global_constants", 1}}},
      {"a deleted template", "DELETE FROM response_templates WHERE id = 1", {}},
      {"a catalogue stamped anew", "UPDATE wb_stores_data SET synced_at = '2025-05-01 00:00:00'", {}},
      {"an edited help text", "UPDATE metrics_help SET title = 'мой заголовок'", {}},
  };
  for (const auto& c : cases) {
    put_database(13);
    {
      auto live = connect();
      run_sql(live, c.sql);
    }
    EXPECT_EQ(data_rows(), c.data) << c.name;
  }
}

TEST_F(SeededRowsTest, EveryRowCountsWhereNothingIsSeeded) {
  auto live = connect();
  run_sql(live, "CREATE TABLE mine (x); INSERT INTO mine VALUES (1), (1);");
  auto nothing = open_plain(":memory:");
  const Counts data = count_data_rows(live, nothing).value();
  EXPECT_EQ(data.at("mine"), 2u);
  EXPECT_EQ(data.count("metrics_help"), 0u);
  EXPECT_GT(data.at("response_rules"), 0u);
}

}  // namespace
}  // namespace quillon::vault::test
