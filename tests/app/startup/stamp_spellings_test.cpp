// A vault that earlier versions wrote holds the marketplace's date-times as received: its start
// writes each in the stored spelling once, table by table, keeps the row of a record stored in both
// spellings that is in the stored one, and tries the tables it could not finish again next time.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/db/db_test_support.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// A penalty, a deduction stored in both spellings, a review and a question of an older version,
// and a labelling fine whose date is no date-time.
constexpr std::string_view older_rows_sql =
    "INSERT INTO wb_penalties (dim_id, nm_id, dt_bonus, is_valid_dt, penalty_amount, synced_at) VALUES "
    "(1, 10, '2024-05-14t21:30:00z', '2024-05-14 21:30:00.123456789+03:00', 100, 's'), "
    "(2, 20, '2024-05-15T00:30:00+03:00', NULL, 50, 's');"
    "INSERT INTO wb_deductions (dt_bonus, nm_id, old_shk_id, new_shk_id, bonus_summ, synced_at) VALUES "
    "('2024-05-14t21:30:00Z', 10, 1, 2, 5, 's'), ('2024-05-14T21:30:00Z', 10, 1, 2, 5, 'newer'), "
    "('2024-05-16 08:00:00z', 11, 1, 2, 7, 's');"
    "INSERT INTO wb_reviews (id, nm_id, rating, created_date, answer_create_date, synced_at) VALUES "
    "('r', 10, 5, '2024-05-14t21:30:00.5z', '2024-05-15t08:00:00+03:00', 's');"
    "INSERT INTO wb_questions (id, nm_id, created_date, synced_at) VALUES ('q', 10, '2024-05-14 21:30:00Z', 's');"
    "INSERT INTO wb_goods_labeling (amount, date, nm_id, synced_at) VALUES (1, '2024-05-14', 10, 's');";

// Reads the tables in a fixed order, a row as its columns joined by '|'. The last query gives a
// row only once the vault is marked as rewritten, so the list has eight entries when all is done
// and seven before that.
std::vector<std::string> stamps(db::Database& database) {
  std::vector<std::string> found;
  for (const std::string_view sql :
       {"SELECT dim_id, dt_bonus, is_valid_dt FROM wb_penalties ORDER BY dim_id",
        "SELECT nm_id, dt_bonus, synced_at FROM wb_deductions ORDER BY nm_id",
        "SELECT id, created_date, answer_create_date FROM wb_reviews",
        "SELECT id, created_date FROM wb_questions", "SELECT nm_id, date FROM wb_goods_labeling",
        "SELECT key, value FROM _meta WHERE key = 'stamp_spellings_rewritten'"}) {
    for (std::string& row : db::test::rows(database, sql)) found.push_back(std::move(row));
  }
  return found;
}

// Only the separator and the letter case change: the offset +03:00 and the fractions of a second
// stay as received, and nothing is converted to UTC. The plain date of the labelling fine stays
// too. Of the deduction stored twice, the row already in the stored spelling remains, which its
// synced_at 'newer' shows.
const std::vector<std::string> rewritten_stamps{
    "1|2024-05-14T21:30:00Z|2024-05-14T21:30:00.123456789+03:00",
    "2|2024-05-15T00:30:00+03:00|NULL",
    "10|2024-05-14T21:30:00Z|newer",
    "11|2024-05-16T08:00:00Z|s",
    "r|2024-05-14T21:30:00.5Z|2024-05-15T08:00:00+03:00",
    "q|2024-05-14T21:30:00Z",
    "10|2024-05-14",
    "stamp_spellings_rewritten|true",
};

// Gives nullopt for a start that found the vault already marked and recorded no rewrite.
std::optional<std::string> rewrite_step(const VaultStartup& startup) {
  return testing::recorded_step(startup, "stamp_spellings_rewrite");
}

class StampSpellingsAtStart : public testing::StartVaultFixture {
 protected:
  void SetUp() override { start_once(); }

  // Replaces the database that SetUp's start made with one at the current schema version, so no
  // migration stands between the old rows and the rewrite. extra_sql runs after the rows are in.
  void write_vault(std::string_view extra_sql) {
    replace_database([&](const fs::path& file) {
      testing::write_database_at(file, vault::CURRENT_SCHEMA_VERSION, std::string(older_rows_sql) + std::string(extra_sql));
    });
  }
};

TEST_F(StampSpellingsAtStart, AreWrittenInTheStoredSpellingOnce) {
  write_vault("");
  {
    const VaultStartup startup = start();
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(stamps(*startup.db), rewritten_stamps);
    // The count is of values, not rows: two in the first penalty, one in the deduction of product
    // 11, two in the review and one in the question make 6. The doubled deduction counts as a
    // removal only.
    EXPECT_EQ(rewrite_step(startup),
              R"({"step":"stamp_spellings_rewrite","duration_ms":0,"result":"ok","duplicates_removed":1,"rewritten":6})");
    EXPECT_NE(std::ranges::find(outputs_, "[Vault] Wrote 6 stored date-times in one spelling; removed 1 older rows "
                                          "of records stored in both"),
              outputs_.end());
    EXPECT_TRUE(errors_.empty());
  }
  const VaultStartup again = start();
  EXPECT_EQ(rewrite_step(again), std::nullopt);
  EXPECT_EQ(stamps(*again.db), rewritten_stamps);
}

// Each table is finished by itself, so a failure in the reviews must neither undo the penalties
// and deductions nor mark the vault as done.
TEST_F(StampSpellingsAtStart, AFailedTableKeepsTheTablesBeforeItAndTheNextStartGoesOn) {
  // The trigger refuses an UPDATE of the reviews with a message of its own, which has to come
  // through unchanged to the step and the console.
  write_vault("CREATE TRIGGER refuse BEFORE UPDATE ON wb_reviews BEGIN SELECT RAISE(ABORT, 'rewrite refused'); END;");
  {
    const VaultStartup startup = start();
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(rewrite_step(startup),
              R"({"step":"stamp_spellings_rewrite","duration_ms":0,"result":"failed","message":"rewrite refused"})");
    EXPECT_EQ(errors_, std::vector<std::string>{"[Vault] Writing the stored date-times in one spelling failed, tried "
                                                "again at the next start: rewrite refused"});
    // The tables before the reviews are done; the reviews are as they were, and the vault unmarked.
    const std::vector<std::string> found = stamps(*startup.db);
    // The first four entries are the two penalties and the two remaining deductions, so the
    // removal of the duplicate has been kept as well.
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 4),
              std::vector<std::string>(rewritten_stamps.begin(), rewritten_stamps.begin() + 4));
    EXPECT_EQ(found[4], "r|2024-05-14t21:30:00.5z|2024-05-15t08:00:00+03:00");
    // The last entry is the labelling fine and not the mark, which shows that the mark was not
    // written.
    EXPECT_EQ(found.back(), "10|2024-05-14");
    // The trigger is stored in the database file and would refuse the next start's rewrite too.
    ASSERT_TRUE(startup.db->with_connection(
        [](sqlite::Connection& held) { return held.execute_batch("DROP TRIGGER refuse"); }));
  }
  const VaultStartup again = start();
  // The three values are the two of the review and the one of the question, so the failed start
  // had not gone on to the questions. No duplicate is left to remove, as that was done before the
  // failure.
  EXPECT_EQ(rewrite_step(again),
            R"({"step":"stamp_spellings_rewrite","duration_ms":0,"result":"ok","duplicates_removed":0,"rewritten":3})");
  EXPECT_EQ(stamps(*again.db), rewritten_stamps);
}

}  // namespace
}  // namespace quillon::app
