// The command materialize_from_raw: its arguments, the report of an empty store, the safety snapshot
// and the poisoned lock.

#include <algorithm>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/app/raw/materialize_test_support.h"

namespace quillon::app::test {
namespace {

// ^auto_pre_materialize_\d{8}T\d{6}(_\d+)?$
bool is_pre_materialize_id(std::string_view id) {
  // The shortest match is these 21 characters plus 15 for the time part, as in
  // auto_pre_materialize_20240501T100000. A numeric tail such as _2 may follow.
  constexpr std::string_view prefix = "auto_pre_materialize_";
  const auto digits = [](std::string_view text) {
    // The empty check is needed because all_of is true for an empty range. Without it an id ending
    // in a bare underscore would pass.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  };
  // The 15 stands for eight digits, the T and six digits. Checking the length first keeps the
  // fixed offsets used below inside the text.
  if (!id.starts_with(prefix) || id.size() < prefix.size() + 15) return false;
  id.remove_prefix(prefix.size());
  if (!digits(id.substr(0, 8)) || id[8] != 'T' || !digits(id.substr(9, 6))) return false;
  id.remove_prefix(15);
  // After the time part is cut off, what is left is either nothing or an underscore with at least
  // one digit, so "_2" passes while "_" and "2" fail.
  return id.empty() || (id[0] == '_' && digits(id.substr(1)));
}

// Adds two helpers to the shared fixture. One captures full table contents for a before-and-after
// comparison, the other leaves the database lock in the state that follows an exception thrown
// under it.
class MaterializeCommandTest : public MaterializeTest {
 protected:
  // Every row of the rebuilt tables, each prefixed with its table.
  std::vector<std::string> table_rows() {
    std::vector<std::string> all;
    // Selecting whole rows in rowid order makes two captures comparable as plain vectors: an
    // added, removed or altered row shows up as a difference.
    for (const std::string_view table : rebuilt_tables) {
      for (auto& row : rows("SELECT * FROM " + std::string(table) + " ORDER BY rowid")) {
        all.push_back(std::string(table) + ": " + row);
      }
    }
    return all;
  }

  void poison() {
    // The exception has to leave the callback while the connection is held, since that is what
    // poisons the lock. EXPECT_THROW also checks that with_connection passes it on to the caller.
    // Database calls made afterwards in the same test meet the poisoned lock.
    EXPECT_THROW((void)state_->db->with_connection([](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
      throw std::runtime_error("died");
    }),
                 std::runtime_error);
  }
};

TEST_F(MaterializeCommandTest, AnEmptyStoreSkipsEveryClassInTableOrderAndChangesNothing) {
  run(old_seller_rows);
  const auto before = table_rows();
  // Makes sure there are rows to lose. With empty tables the final comparison would hold whatever
  // the command did.
  ASSERT_EQ(before.size(), 12u);
  // Null, an empty list and an absent field all ask for every class, so the three payloads must
  // give the same report apart from the snapshot id.
  for (const std::string_view payload : {R"({"classes":null,"sellerId":null})", R"({"classes":[]})", "{}"}) {
    const auto answer = invoke("materialize_from_raw", payload);
    ASSERT_TRUE(answer.ok) << answer.body;
    // The old rows' day is counted where it is a day: the compliance rows' texts and the week are
    // not, and supplies count none.
    const std::set<std::string_view> with_a_day{"financial_reports", "orders_geo", "campaign_stats", "analytics",
                                                "stocks_products"};
    std::string per_class;
    // The expected entries follow the enum's own order, which fixes the order of classes in the
    // report. The five names in with_a_day are also what the total of 5 kept days further down
    // adds up to.
    for (const std::string_view name : enum_names(raw::TableClass{})) {
      if (!per_class.empty()) per_class += ",";
      per_class +=
          R"({"class":")" + std::string(name) +
          R"(","blobs_read":0,"blobs_failed":0,"rows_inserted":0,"duration_ms":0,"errors":[],"skipped_empty":true,)" +
          R"("days_kept_no_answer":)" + (with_a_day.contains(name) ? "1" : "0") +
          R"(,"days_kept_unread":0,"rows_without_key":0})";
    }
    // The snapshot id differs between runs, so it is cut out of the answer, checked for its form,
    // and then put back into the expected text. The offset 15 is the length of the searched key
    // together with the quote that opens its value.
    const auto id_at = answer.body.find(R"("snapshot_id":")");
    ASSERT_NE(id_at, std::string::npos) << answer.body;
    const auto id_end = answer.body.find('"', id_at + 15);
    const std::string id = answer.body.substr(id_at + 15, id_end - id_at - 15);
    EXPECT_TRUE(is_pre_materialize_id(id)) << id;
    // Comparing the whole body as text pins field names, their order and the nulls. It also
    // requires every duration to come out as 0.
    EXPECT_EQ(answer.body, R"({"per_class":[)" + per_class +
                               R"(],"total_blobs_read":0,"total_rows_inserted":0,"total_errors":0,"duration_ms":0,)"
                               R"("snapshot_id":")" +
                               id +
                               R"(","snapshot_error":null,"normalized_metrics_recomputed":false,)"
                               R"("normalized_metrics_date_range":null,"normalized_metrics_recompute_error":null,)"
                               R"("total_days_kept_no_answer":5,"total_days_kept_unread":0,)"
                               R"("total_rows_without_key":0})")
        << payload;
  }
  EXPECT_TRUE(progress_events().empty());
  EXPECT_EQ(table_rows(), before);
  // Each run's one line says what it left and why.
  std::vector<std::string> lines;
  // Other kinds of event may be recorded too, so only the log lines are collected and decoded from
  // their JSON strings.
  for (const auto& event : harness_.events()) {
    if (event.name == "app_log") lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
  }
  // Exactly three lines are expected, one for each payload, and the 5 in each agrees with
  // total_days_kept_no_answer.
  EXPECT_EQ(lines, std::vector<std::string>(3, "ℹ️  🔄 Пересчёт из raw cache: переписано 0 строк из 0 blob'ов, ошибок: 0. "
                                               "Оставлено как было: 5 дн. без raw-ответа, 0 дн. с нечитаемым "
                                               "raw-ответом"));
}

TEST_F(MaterializeCommandTest, AnUnknownClassIsRefusedBeforeAnythingRuns) {
  // The message must list the accepted names in full and in order, so adding or renaming a class
  // means updating this text.
  EXPECT_EQ(error("materialize_from_raw", R"({"classes":["bogus"]})"),
            "invalid args `classes` for command `materialize_from_raw`: unknown variant `bogus`, expected one of "
            "`financial_reports`, `orders_geo`, `campaign_stats`, `analytics`, `stocks_products`, `supplies`, "
            "`wb_penalties`, `wb_warehouse_measurements`, `wb_deductions`, `wb_goods_labeling`, "
            "`wb_antifraud_orders`");
  // No snapshot was taken.
  EXPECT_FALSE(fs::exists(snapshots() / "index.json"));
}

TEST_F(MaterializeCommandTest, ARepeatedClassIsRebuiltTwice) {
  // A single stored answer is enough here: both passes over the class read it.
  put(wb_analytics, R"({"date":"2024-05-01"})",
      market::write_analytics_data_list(
          {funnel_value(7, market::AnalyticsMetric::OrderCount, 2, "2024-05-01T10:00:00Z")}));
  // Repeated names are not merged. Each mention gets its own entry in per_class and its own
  // rebuild.
  const auto report = materialize(R"({"classes":["analytics","analytics"]})");
  ASSERT_EQ(report.per_class.size(), 2u);
  for (const auto& stats : report.per_class) {
    EXPECT_EQ(stats.table_class, raw::TableClass::analytics);
    EXPECT_EQ(stats.blobs_read, 1u);
    EXPECT_EQ(stats.rows_inserted, 1u);
  }
  // The total counts reads, not distinct answers, so one answer read twice gives 2. The table
  // still ends with one row, because the second pass replaces what the first wrote.
  EXPECT_EQ(report.total_blobs_read, 2u);
  EXPECT_EQ(count("analytics"), 1);
}

TEST_F(MaterializeCommandTest, AnotherSellerFindsNoAnswersAndChangesNothing) {
  run(old_seller_rows);
  put(wb_analytics, R"({"date":"2024-05-01"})",
      market::write_analytics_data_list(
          {funnel_value(7, market::AnalyticsMetric::OrderCount, 2, "2024-05-01T10:00:00Z")}));
  put(wb_supplies, "{}", market::write_wb_supplies({supply(1, 5, "2024-05-01T00:00:00")}));
  const auto before = table_rows();
  // The answers above were not stored for seller 7, so all eleven classes find nothing to read. A
  // lookup that ignored the seller would rebuild tables here and change the rows compared below.
  const auto report = materialize(R"({"sellerId":7})");
  ASSERT_EQ(report.per_class.size(), 11u);
  for (const auto& stats : report.per_class)
    EXPECT_TRUE(stats.skipped_empty) << raw::table_class_name(stats.table_class);
  EXPECT_EQ(table_rows(), before);
}

TEST_F(MaterializeCommandTest, AFailedSnapshotIsReportedAndEveryClassStillRuns) {
  // Putting a plain file where the folder belongs makes any attempt to write a snapshot inside it
  // fail.
  fs::remove_all(snapshots());
  quillon::testing::write_text(snapshots(), "not a folder");
  put(wb_supplies, "{}", market::write_wb_supplies({supply(1, 5, "2024-05-01T00:00:00")}));
  const auto report = materialize(R"({"classes":["supplies","analytics"]})");
  EXPECT_FALSE(report.snapshot_id);
  ASSERT_TRUE(report.snapshot_error);
  EXPECT_TRUE(report.snapshot_error->starts_with("snapshot failed: ")) << *report.snapshot_error;
  // Entries come in the order of the request, so index 0 is supplies, which has an answer, and
  // index 1 is analytics, which has none.
  ASSERT_EQ(report.per_class.size(), 2u);
  EXPECT_EQ(report.per_class[0].rows_inserted, 1u);
  EXPECT_TRUE(report.per_class[1].skipped_empty);
  EXPECT_EQ(count("supplies"), 1);
}

TEST_F(MaterializeCommandTest, APoisonedLockSkipsEveryStepWithItsText) {
  // The answer is stored before the lock is poisoned, so supplies really has something to read and
  // its error cannot be mistaken for an empty store.
  put(wb_supplies, "{}", market::write_wb_supplies({supply(1, 5, "2024-05-01T00:00:00")}));
  poison();
  const auto report = materialize();
  EXPECT_FALSE(report.snapshot_id);
  EXPECT_EQ(report.snapshot_error, "db mutex poisoned");
  ASSERT_EQ(report.per_class.size(), 11u);
  for (const auto& stats : report.per_class) {
    // Being unable to list the answers is reported differently from finding none: the class
    // carries an error and skipped_empty stays false.
    EXPECT_EQ(stats.errors, std::vector<std::string>{"list raw blobs: db mutex poisoned"});
    EXPECT_FALSE(stats.skipped_empty);
  }
  EXPECT_FALSE(report.normalized_metrics_recomputed);
  EXPECT_EQ(report.normalized_metrics_recompute_error, "db mutex poisoned");
  // Eleven classes carry an error each, yet the total is 0: a failure to list answers shows only
  // in the class's own errors.
  EXPECT_EQ(report.total_errors, 0u);
}

}  // namespace
}  // namespace quillon::app::test
