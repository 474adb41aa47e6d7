// Clearing the ledger: the snapshot taken first, what is deleted and what stays, and that a failure
// at either step deletes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

class ClearLedger : public app::test::CommandTest {
 protected:
  // The snapshots folder is looked for under the vault root, which is set here to the folder of
  // path(). The allocations refer to transactions 1 and 2, so they rely on a fresh table that
  // numbers from 1.
  void SetUp() override {
    state().vault_root = path().parent_path();
    run("INSERT INTO dds_counterparties (name) VALUES ('ООО Ромашка');"
        "INSERT INTO dds_mapping_rules (match_field, match_value, category_id) VALUES ('description_contains', 'x', 6);"
        "INSERT INTO dds_transactions (date, direction, amount) VALUES ('2024-03-01', 'income', 1), "
        "('2024-03-02', 'income', 2), ('2024-03-03', 'expense', 3);"
        "INSERT INTO dds_fund_allocations (transaction_id, fund_account_id, amount) VALUES (1, 8, 1), (2, 9, 1);");
  }
  // Gives one row joined by bars, in the order of the subqueries: 3|2|10|22|1|1 means 3
  // transactions, 2 allocations, 10 accounts, 22 categories, 1 counterparty and 1 rule.
  std::vector<std::string> counts() {
    return rows("SELECT (SELECT count(*) FROM dds_transactions), (SELECT count(*) FROM dds_fund_allocations), "
                "(SELECT count(*) FROM dds_accounts), (SELECT count(*) FROM dds_categories), "
                "(SELECT count(*) FROM dds_counterparties), (SELECT count(*) FROM dds_mapping_rules)");
  }
};

TEST_F(ClearLedger, DeletesTheJournalAfterASnapshotAndKeepsTheReferenceData) {
  // The answer counts transactions only; the two allocations deleted with them are not added.
  EXPECT_EQ(ok("dds_clear_data"), "3");
  EXPECT_EQ(counts(), std::vector<std::string>{"0|0|10|22|1|1"});
  const std::string snapshots = ok("vault_list_snapshots");
  EXPECT_NE(snapshots.find(R"("id":"auto_pre_dds_clear_)"), std::string::npos) << snapshots;
  EXPECT_NE(snapshots.find(R"("reason":"auto:pre_dds_clear")"), std::string::npos) << snapshots;

  // Clearing an empty journal still succeeds and takes a snapshot, which is why two are expected
  // below.
  EXPECT_EQ(ok("dds_clear_data"), "0");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path().parent_path() / "snapshots"),
                          std::filesystem::directory_iterator()),
            3)  // two snapshots and the index
      << ok("vault_list_snapshots");
}

TEST_F(ClearLedger, AFailedSnapshotOrDeleteDeletesNothing) {
  // A plain file takes the name of the folder, so the snapshot cannot be stored.
  std::ofstream(path().parent_path() / "snapshots") << "not a folder";
  const std::string refused_snapshot = refused("dds_clear_data");
  EXPECT_TRUE(refused_snapshot.starts_with("Не удалось создать резервную копию перед очисткой: ")) << refused_snapshot;
  EXPECT_EQ(counts(), std::vector<std::string>{"3|2|10|22|1|1"});

  // The file has to go so that the snapshot succeeds and the next refusal comes from the delete.
  std::filesystem::remove(path().parent_path() / "snapshots");
  // The trigger aborts the delete of transactions. The allocations must survive as well, so the
  // count still shows 2.
  run("CREATE TRIGGER keep_journal BEFORE DELETE ON dds_transactions BEGIN SELECT RAISE(ABORT, 'журнал нужен'); END;");
  EXPECT_EQ(refused("dds_clear_data"), "Ошибка очистки ДДС: журнал нужен");
  EXPECT_EQ(counts(), std::vector<std::string>{"3|2|10|22|1|1"});

  // This comes last because the steps above need a working lock.
  poison_lock();
  EXPECT_EQ(refused("dds_clear_data"), "db mutex poisoned");
}

}  // namespace
}  // namespace quillon::ledger
