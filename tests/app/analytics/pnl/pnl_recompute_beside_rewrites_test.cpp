// The profit and loss recomputed after cost prices changed, beside the steps that delete or replace
// the cabinet's rows, on a vault with a snapshot and the tasks held until the test runs them: each
// step asked while a recompute goes on is refused with the sentence that names it, touching
// nothing, and goes on once the recompute has ended; a recompute asked while a restore works waits
// for its end and then runs over the restored file. Either way the profit rows of the vault that
// remains are a rebuild's.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/state/cabinet_rewrite_guard.h"
#include "app/vault_commands/swap_and_reopen.h"
#include "app/vault_commands/vault_error_text.h"
#include "tests/app/analytics/pnl/pnl_rows.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "vault/snapshots/snapshot_restore.h"

namespace quillon::analytics::testing {
namespace {

using app::testing::InvokeHarness;
using app::testing::TaskRunner;

const std::string snapshot_id = "manual_" + std::string(vault::test::stamp);

// Sales of products 1 and 2 on the 10th and 14th of May, of product 1 on the 12th, each product with
// a cost of 100 since the 1st, their profit and loss in place, and a snapshot of all that.
class PnlRecomputeBesideRewrites : public app::test::VaultCommandsTest {
 protected:
  void SetUp() override {
    VaultCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& statement : test::may_sales_with_costs()) run(statement);
    test::ok(materialize_pnl_metrics(*state_->db, "2024-05-10", "2024-05-14"));
    ASSERT_TRUE(invoke("vault_create_snapshot", R"({"args":{}})").ok);
  }

  void run(std::string_view sql) {
    auto ran = state_->db->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
    ASSERT_TRUE(ran) << ran.error().message;
  }

  webview::Answer save_cost(std::int64_t nm_id, std::string_view date, double value) {
    return held_.invoke("save_product_attribute",
                        fmt::format(R"({{"nmId":{},"productName":"","attributeKey":"cost_price","value":{},)"
                                    R"("unit":"руб","description":"","date":"{}","wbSupplyId":null}})",
                                    nm_id, value, date));
  }

  // "day|product|cost" of every record.
  std::string costs() {
    return shared_text("SELECT group_concat(date || '|' || product_id || '|' || value, ' ') FROM ("
                       "SELECT date, product_id, value FROM normalized_metrics "
                       "WHERE metric = 'себестоимость_товара_руб' ORDER BY date, product_id)");
  }

  // The vault's profit rows equal what a rebuild of them from its finance lines writes.
  void expect_rows_of_a_rebuild() {
    const auto recomputed = test::pnl_rows(*state_->db);
    ASSERT_FALSE(recomputed.empty());
    run("DELETE FROM normalized_metrics WHERE source = 'fin_report'");
    test::ok(materialize_pnl_metrics(*state_->db, "2024-05-10", "2024-05-14"));
    EXPECT_EQ(test::pnl_rows(*state_->db), recomputed);
  }

  InvokeHarness held_{state_, TaskRunner::manual};
};

TEST_F(PnlRecomputeBesideRewrites, EveryStepAskedDuringARecomputeIsRefusedAndGoesOnAfterIt) {
  ASSERT_TRUE(save_cost(1, "2024-05-12", 150).ok);
  ASSERT_EQ(held_.held_tasks(), 1u);

  const struct {
    std::string_view command;
    std::string payload;
    std::string_view refused;
  } steps[] = {
      {"vault_restore_snapshot", R"({"id":")" + snapshot_id + R"("})",
       "Идёт пересчёт прибыли после изменения себестоимости — восстановить снимок можно после его окончания."},
      {"vault_import", R"({"args":{"file_bytes":[80,75,5,6]}})",
       "Идёт пересчёт прибыли после изменения себестоимости — импортировать архив можно после его окончания."},
      {"materialize_from_raw", "{}",
       "Идёт пересчёт прибыли после изменения себестоимости — пересчитать историю из raw cache можно после его "
       "окончания."},
      {"clear_database", "{}",
       "Идёт пересчёт прибыли после изменения себестоимости — очистить все данные можно после его окончания."},
      {"clear_database", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31"})",
       "Идёт пересчёт прибыли после изменения себестоимости — очистить данные за период можно после его "
       "окончания."},
      {"wipe_cabinet_data", "{}",
       "Идёт пересчёт прибыли после изменения себестоимости — удалить данные кабинета можно после его окончания."},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(error(step.command, step.payload), step.refused) << step.command << ' ' << step.payload;
  }
  // Nothing of them ran: the import made no snapshot of its own, the rows are all there.
  EXPECT_EQ(shared_text("SELECT CAST(count(*) AS TEXT) FROM financial_reports"), "5");
  EXPECT_EQ(invoke("vault_list_snapshots").body.find("pre_import"), std::string::npos);

  held_.run_held_tasks();
  EXPECT_EQ(costs(), "2024-05-10|1|100.0 2024-05-10|2|100.0 2024-05-12|1|150.0 2024-05-14|1|150.0 2024-05-14|2|100.0");
  expect_rows_of_a_rebuild();

  // Once it has ended the restore goes on, and nothing writes over the vault it brings back.
  EXPECT_EQ(body("vault_restore_snapshot", R"({"id":")" + snapshot_id + R"("})"), "null");
  EXPECT_EQ(held_.held_tasks(), 0u);
  EXPECT_EQ(costs(), "2024-05-10|1|100.0 2024-05-10|2|100.0 2024-05-12|1|100.0 2024-05-14|1|100.0 2024-05-14|2|100.0");
  expect_rows_of_a_rebuild();
}

TEST_F(PnlRecomputeBesideRewrites, ARecomputeAskedDuringARestoreWaitsForItsEndAndRunsOverTheRestoredFile) {
  {
    auto restoring = app::CabinetRewriteGuard::begin(*state_, app::CabinetRewrite::restore);
    ASSERT_TRUE(restoring) << restoring.error();
    // A change asked meanwhile is written, and its recompute waits.
    ASSERT_TRUE(save_cost(1, "2024-05-12", 150).ok);
    ASSERT_TRUE(save_cost(2, "2024-05-11", 130).ok);
    EXPECT_EQ(held_.held_tasks(), 0u);
    auto restored = app::swap_and_reopen(*state_->db, root(), app::FileReplacement::restore, [&] {
      return app::with_vault_error_text(vault::restore_snapshot(root(), snapshot_id));
    });
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(held_.held_tasks(), 0u);
  }
  ASSERT_EQ(held_.held_tasks(), 1u);
  held_.run_held_tasks();
  // The restored vault's own costs, written again from the days the changes reached.
  EXPECT_EQ(costs(), "2024-05-10|1|100.0 2024-05-10|2|100.0 2024-05-12|1|100.0 2024-05-14|1|100.0 2024-05-14|2|100.0");
  expect_rows_of_a_rebuild();
}

}  // namespace
}  // namespace quillon::analytics::testing
