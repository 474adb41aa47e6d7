// The report's sales kept per day: every kind of write of the lines leaves their days owed, an owed
// day is summed again from its lines (the sums a GROUP BY of the lines gives), a vault's first
// set-up owes every day of its lines, and a reopened connection goes on marking.

#include "app/db/report_sales_days.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analytics/store/financial_reports.h"
#include "app/db/open.h"
#include "app/vault_commands/swap_and_reopen.h"
#include "core/sqlite/connection.h"
#include "tests/app/db/store_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::db::test {
namespace {

// A test writes lines, reads the marked days with owed(), has them summed with settle(), and
// compares kept() with summed_from_lines(). The expected sums come from a query over the lines
// themselves, so they do not depend on the code that keeps them.
class ReportSalesDays : public StoreTest {
 protected:
  std::vector<std::string> owed() { return rows("SELECT day FROM report_sales_owed_days ORDER BY day"); }
  // The kept rows, and what one GROUP BY of the lines of every day gives, in the same form.
  std::vector<std::string> kept() {
    // Rows are compared as joined text, so the columns and the sort order must match those of
    // summed_from_lines().
    return rows("SELECT seller_id, day, nm_id, revenue, qty_sold, qty_returned FROM report_sales_days "
                "ORDER BY day, seller_id, nm_id");
  }
  std::vector<std::string> summed_from_lines() {
    // The first ten characters are the day in each form rr_dt takes here, with a time or without.
    // The filter drops other report types and lines without a product, but a logistics line still
    // makes a row, with zero sums.
    return rows(
        "SELECT seller_id, substr(rr_dt, 1, 10) AS day, nm_id, "
        "TOTAL(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_for_pay ELSE 0 END), "
        "SUM(CASE WHEN doc_type_name = 'Продажа' THEN quantity ELSE 0 END), "
        "SUM(CASE WHEN doc_type_name = 'Возврат' THEN quantity ELSE 0 END) FROM financial_reports "
        "WHERE report_type = 1 AND nm_id > 0 GROUP BY day, seller_id, nm_id ORDER BY day, seller_id, nm_id");
  }
  // A failed assertion leaves only this helper; the test that called it goes on.
  void settle() { ASSERT_TRUE(settle_owed_report_days(db())); }
  void insert_lines() {
    run("INSERT INTO financial_reports (rrd_id, seller_id, report_type, nm_id, rr_dt, doc_type_name, quantity, "
        "ppvz_for_pay) VALUES (1, 1, 1, 7, '2024-05-01', 'Продажа', 2, 100.5), (2, 1, 1, 7, '2024-05-01T23:00:00', "
        "'Возврат', 1, -40), (3, 1, 1, 8, '2024-05-02 10:00:00', 'Логистика', 5, -10), (4, 1, 2, 7, '2024-05-03', "
        "'Продажа', 9, 900), (5, 2, 1, 7, '2024-05-03', 'Продажа', 1, 10), (6, 1, 1, 0, '2024-05-04', 'Продажа', 1, 1)");
  }
};

TEST_F(ReportSalesDays, EachWriteOfTheLinesLeavesTheDaysItTouchedOwed) {
  insert_lines();
  // 2024-05-04 is owed although its only line has no product and adds nothing to the sums: marking
  // is wider than summing.
  EXPECT_EQ(owed(), (std::vector<std::string>{"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04"}));
  settle();
  EXPECT_TRUE(owed().empty());
  EXPECT_EQ(kept(), summed_from_lines());
  const struct {
    std::string_view write;
    std::vector<std::string> days;
  } writes[] = {
      {"UPDATE financial_reports SET quantity = 3 WHERE rrd_id = 1", {"2024-05-01"}},
      {"UPDATE financial_reports SET rr_dt = '2024-05-09' WHERE rrd_id = 2", {"2024-05-01", "2024-05-09"}},
      {"UPDATE financial_reports SET region_name = 'Москва' WHERE rrd_id = 3", {}},
      {"DELETE FROM financial_reports WHERE rrd_id = 5", {"2024-05-03"}},
      {"UPDATE financial_reports SET report_type = 1 WHERE rrd_id = 4", {"2024-05-03"}},
  };
  for (const auto& [write, days] : writes) {
    run(write);
    EXPECT_EQ(owed(), days) << write;
    settle();
    EXPECT_EQ(kept(), summed_from_lines()) << write;
  }
}

TEST_F(ReportSalesDays, TheSynchronisationsUpsertMarksTheOldDayOfALineThatMoved) {
  insert_lines();
  settle();
  analytics::FinancialReportRow moved;
  moved.rrd_id = 1;
  moved.report_type = 1;
  moved.nm_id = 7;
  moved.rr_dt = "2024-05-06";
  moved.doc_type_name = "Продажа";
  moved.quantity = 4;
  moved.ppvz_for_pay = 12.25;
  ASSERT_TRUE(analytics::insert_financial_report_rows(db(), std::vector{moved}, std::nullopt));
  EXPECT_EQ(owed(), (std::vector<std::string>{"2024-05-01", "2024-05-06"}));
  settle();
  EXPECT_EQ(kept(), summed_from_lines());
}

TEST_F(ReportSalesDays, ASpansSumsAreTheKeptDaysOfItsOwnDaysSettledFirst) {
  insert_lines();
  // Only the two days of the span are settled; the marks outside it stay.
  ASSERT_TRUE(settle_owed_report_days(db(), "2024-05-02", "2024-05-03"));
  EXPECT_EQ(owed(), (std::vector<std::string>{"2024-05-01", "2024-05-04"}));
  // The read settles the days still owed in its own span before it sums, which is why none is owed
  // at the end.
  const auto sales = report_sales_between(db(), 1, "2024-05-01", "2024-05-31");
  ASSERT_TRUE(sales) << sales.error().message;
  ASSERT_EQ(sales->size(), 2u);
  EXPECT_EQ((*sales)[0].nm_id, 7);
  EXPECT_DOUBLE_EQ((*sales)[0].revenue, 100.5);
  EXPECT_EQ((*sales)[0].qty_sold, 2);
  EXPECT_EQ((*sales)[0].qty_returned, 1);
  EXPECT_EQ((*sales)[1].nm_id, 8);
  EXPECT_TRUE(owed().empty());
}

TEST_F(ReportSalesDays, AFailedDayKeepsItsMarkAndItsRows) {
  insert_lines();
  settle();
  // The update marks the day again, and the trigger then refuses the new row when the day is
  // summed. It is created after the first settling, so there are kept rows that could be lost.
  run("UPDATE financial_reports SET quantity = 5 WHERE rrd_id = 1;"
      "CREATE TRIGGER refuse_day AFTER INSERT ON report_sales_days WHEN NEW.day = '2024-05-01' "
      "BEGIN SELECT RAISE(ABORT, 'day refused'); END");
  // Taken after the update but before settling, so it still holds the 2 sold and not 5. Finding it
  // unchanged shows that a refused day does not lose its old rows.
  const std::vector<std::string> before = kept();
  EXPECT_FALSE(settle_owed_report_days(db()));
  EXPECT_EQ(owed(), std::vector<std::string>{"2024-05-01"});
  EXPECT_EQ(kept(), before);
}

TEST_F(ReportSalesDays, AFileWhoseReportHasNoKeptSalesOwesEveryDayOfItsLinesAtItsFirstOpen) {
  insert_lines();
  // Without both tables the file looks like one that never kept these sales, while its lines are
  // still there.
  run("DROP TABLE report_sales_days; DROP TABLE report_sales_owed_days");
  auto reopened = open_database(path());
  ASSERT_TRUE(reopened) << reopened.error().message;
  // Inside a fixture test the plain name rows finds the fixture's own member, so the function of
  // the namespace has to be qualified.
  EXPECT_EQ(test::rows(**reopened, "SELECT day FROM report_sales_owed_days ORDER BY day"),
            (std::vector<std::string>{"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04"}));
}

TEST_F(ReportSalesDays, AConnectionReopenedUnderTheApplicationGoesOnMarking) {
  TempFolder vault;
  // Opening does not create folders, so the parent must exist first. The local folder does not
  // hide the namespace of the same name, because a variable is ignored in a lookup before "::".
  std::filesystem::create_directories(vault::vault_db_path(vault.path()).parent_path());
  // The handle is a temporary and closes with this statement, before the file is opened again.
  ASSERT_TRUE(open_database(vault::vault_db_path(vault.path())));
  auto connection = app::reopen_vault_db(vault.path());
  ASSERT_TRUE(connection) << connection.error().message;
  // The line is written on the bare connection, without a Database around it, so the mark cannot
  // depend on that handle.
  ASSERT_TRUE(connection->execute_batch(
      "INSERT INTO financial_reports (rrd_id, report_type, nm_id, rr_dt, doc_type_name) VALUES (1, 1, 7, "
      "'2024-05-01', 'Продажа')"));
  EXPECT_EQ(test::rows(*connection, "SELECT day FROM report_sales_owed_days"), std::vector<std::string>{"2024-05-01"});
}

}  // namespace
}  // namespace quillon::db::test
