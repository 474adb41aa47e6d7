// The generated seller's vault of 200 products over 30 days: every table a page reads has rows, and
// the tables agree on their keys as the synchronisations would leave them.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/seller_vault.h"
#include "tests/support/system_test_support.h"

namespace quillon::bench {
namespace {

// Runs a query that yields one number. A query that cannot be prepared or gives no row returns -1,
// which fails both the checks for more than zero and those for exactly zero, so a misspelt table
// cannot pass as an empty one. The length is passed along, so the text needs no terminator.
std::int64_t count_of(sqlite3* bare, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(bare, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(bare) << " in " << sql;
    return -1;
  }
  const std::int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  return count;
}

// The vault, made once for every test here; the start sets HOME and the XDG folders, which are put
// back once it is gone.
class SellerVaultEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Has to come before the vault is made, because it is the values from before the start that
    // are kept.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
      kept_.push_back(std::make_unique<quillon::testing::ScopedEnv>(variable, std::getenv(variable)));
    }
    vault_ = std::make_unique<GeneratedVault>(
        "seller-vault-test", [](const std::filesystem::path& folder) -> std::expected<std::filesystem::path, std::string> {
          SellerShape shape = SellerShape::for_size(200, 30);
          // Pins the period, so the generated dates do not depend on the day the tests run.
          shape.last_day = "2024-11-30";
          auto made = make_seller_vault(folder, shape);
          // A failed generation is passed on as text; the fixture's SetUp reports it for each
          // test.
          if (!made) return std::unexpected(made.error());
          return made->database;
        });
  }
  // Releasing the vault here matters because the pointer is static: left alone, it would outlive
  // the restored variables and go only at static destruction.
  void TearDown() override {
    vault_.reset();
    kept_.clear();
  }

  // Static, so fixtures reach it without holding the environment object. It is set only between
  // the environment's SetUp and TearDown.
  static inline std::unique_ptr<GeneratedVault> vault_;

 private:
  std::vector<std::unique_ptr<quillon::testing::ScopedEnv>> kept_;
};

// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SellerVaultEnvironment);

class SellerVaultTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a vault that could not be made
  // shows its reason instead of a row of failing queries.
  void SetUp() override { ASSERT_TRUE(SellerVaultEnvironment::vault_->error().empty()) << SellerVaultEnvironment::vault_->error(); }

  static sqlite3* bare() { return SellerVaultEnvironment::vault_->bare(); }
};

TEST_F(SellerVaultTest, FillsEveryTableAPageReads) {
  // Table names cannot be bound as parameters, so each is joined into the query text; they all
  // come from this fixed list.
  for (const char* table : {"orders", "orders_geo", "financial_reports", "normalized_metrics", "stocks_products",
                            "stocks_sizes_offices", "campaign_stats", "analytics", "known_skus", "product_attributes",
                            "plan_values", "sync_log", "dds_counterparties", "dds_mapping_rules", "dds_transactions",
                            "wb_reviews", "wb_questions", "wb_penalties", "wb_deductions", "wb_promotions",
                            "wb_promotion_products", "response_queue", "notifications", "metric_day_sums"}) {
    EXPECT_GT(count_of(bare(), std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
}

// Each case counts the rows that disagree with another table.
struct Agreement {
  const char* what;
  const char* disagreeing;
};

// Most queries count offending rows; those that subtract two counts compare totals only, and may
// go below zero. A comparison with NULL is not true and so is not counted, which is why a missing
// partner is tested with IS NULL after a left join. total() gives 0 where sum() would give NULL
// for a day without rows. The size rule is integer arithmetic: product 180000074 gives 74 / 37 =
// 2, and size 400000021 gives 40000002 - 40000000 = 2, so they match. Advertising spend is
// compared within 0.01 because it adds up fractions.
constexpr Agreement agreements[] = {
    {"a finance line's order is an order of the same product, srid and office",
     "SELECT count(*) FROM financial_reports f LEFT JOIN orders_geo g ON g.srid = f.srid WHERE f.srid <> '' AND "
     "(g.srid IS NULL OR g.nm_id <> f.nm_id OR g.warehouse <> f.office_name OR g.is_cancel <> 0 OR g.date > f.rr_dt)"},
    {"a sale line has its row of orders",
     "SELECT (SELECT count(*) FROM financial_reports WHERE doc_type_name = 'Продажа') - (SELECT count(*) FROM orders)"},
    {"every product is a known one",
     "SELECT count(*) FROM (SELECT nm_id FROM orders_geo UNION SELECT nm_id FROM financial_reports "
     "UNION SELECT nm_id FROM orders UNION SELECT nm_id FROM stocks_products UNION SELECT nm_id FROM stocks_sizes_offices "
     "UNION SELECT nm_id FROM campaign_stats UNION SELECT nm_id FROM analytics UNION SELECT product_id FROM plan_values "
     "UNION SELECT product_id FROM normalized_metrics WHERE product_id <> 0 UNION SELECT nm_id FROM wb_reviews "
     "UNION SELECT nm_id FROM wb_questions UNION SELECT nm_id FROM wb_penalties UNION SELECT nm_id FROM wb_deductions "
     "UNION SELECT nm_id FROM wb_promotion_products UNION SELECT nm_id FROM product_attributes) "
     "WHERE nm_id NOT IN (SELECT nm_id FROM known_skus)"},
    {"every office is in the warehouse list",
     "SELECT count(*) FROM (SELECT warehouse AS name FROM orders_geo UNION SELECT office_name FROM financial_reports "
     "UNION SELECT office_name FROM stocks_sizes_offices) WHERE name <> '' "
     "AND name NOT IN (SELECT office_name FROM wb_warehouse_geo)"},
    {"a stock row by office is of a size of its product",
     "SELECT count(*) FROM stocks_sizes_offices WHERE chrt_id <> 0 AND chrt_id / 10 - 40000000 <> (nm_id - 180000000) / 37"},
    {"the day's orders of the stock report are the day's orders",
     "SELECT count(*) FROM stocks_products s WHERE s.orders_count <> "
     "(SELECT count(*) FROM orders_geo g WHERE g.nm_id = s.nm_id AND g.date = s.date)"},
    {"the orders metric is the stock report's",
     "SELECT count(*) FROM normalized_metrics m JOIN stocks_products s ON s.date = m.date AND s.nm_id = m.product_id "
     "WHERE m.metric = 'заказы_шт' AND m.value <> s.orders_count"},
    {"the profit and loss's units bought out are the day's sales less its returns",
     "SELECT count(*) FROM normalized_metrics m WHERE m.metric = 'выкупы_шт' AND m.value <> max(0, "
     "(SELECT total(CASE doc_type_name WHEN 'Продажа' THEN 1 WHEN 'Возврат' THEN -1 ELSE 0 END) "
     "FROM financial_reports f WHERE f.nm_id = m.product_id AND f.rr_dt = m.date))"},
    {"the account's advertising spend is its campaigns' spend",
     "SELECT count(*) FROM normalized_metrics m WHERE m.metric = 'затраты_рекламу_факт_руб' AND "
     "abs(m.value - (SELECT total(sum) FROM campaign_stats c WHERE c.date = m.date)) > 0.01"},
    {"the day's plan metric is the plan of the day",
     "SELECT (SELECT count(*) FROM normalized_metrics WHERE metric = 'План заказов') - "
     "(SELECT count(*) FROM plan_values p JOIN stocks_products s ON s.date = p.date AND s.nm_id = p.product_id "
     "WHERE p.plan_metric = 'plan_units')"},
    {"an operation's accounts, article and counterparty exist",
     "SELECT count(*) FROM dds_transactions t WHERE t.account_id NOT IN (SELECT id FROM dds_accounts) "
     "OR (t.to_account_id IS NOT NULL AND t.to_account_id NOT IN (SELECT id FROM dds_accounts)) "
     "OR t.category_id NOT IN (SELECT id FROM dds_categories) "
     "OR (t.counterparty_id IS NOT NULL AND t.counterparty_id NOT IN (SELECT id FROM dds_counterparties))"},
    {"the ledger books on three accounts", "SELECT count(DISTINCT account_id) - 3 FROM dds_transactions"},
    {"a mapping rule's article exists",
     "SELECT count(*) FROM dds_mapping_rules WHERE category_id NOT IN (SELECT id FROM dds_categories)"},
    {"a queued answer is of an unanswered review",
     "SELECT count(*) FROM response_queue q LEFT JOIN wb_reviews r ON r.id = q.review_id "
     "WHERE r.id IS NULL OR r.answer_text IS NOT NULL"},
    {"a notification's source exists",
     "SELECT count(*) FROM notifications n WHERE NOT ("
     "(n.source_table = 'wb_reviews' AND n.source_id IN (SELECT id FROM wb_reviews)) OR "
     "(n.source_table = 'wb_penalties' AND n.source_id IN (SELECT CAST(dim_id AS TEXT) FROM wb_penalties)) OR "
     "(n.source_table = 'wb_deductions' AND n.source_id IN (SELECT dt_bonus || '|' || nm_id || '|' || old_shk_id || '|' "
     "|| new_shk_id FROM wb_deductions)))"},
    {"a charge is a line of the report on its day",
     "SELECT count(*) FROM wb_penalties p WHERE NOT EXISTS (SELECT 1 FROM financial_reports f WHERE "
     "f.supplier_oper_name = 'Штраф' AND f.nm_id = p.nm_id AND f.rr_dt = substr(p.dt_bonus, 1, 10) "
     "AND f.penalty = p.penalty_amount)"},
    {"the kept sums were built at the start", "SELECT count(*) FROM metric_sums_state WHERE built_through IS NOT NULL"},
};

// Takes the check for a made vault and the access to its connection from the plain fixture and
// adds one agreement as the parameter.
class SellerVaultAgreementTest : public SellerVaultTest, public ::testing::WithParamInterface<Agreement> {};

// The expectation is exactly 0, so a negative difference and the -1 of a failed query count as
// disagreement too.
TEST_P(SellerVaultAgreementTest, TablesAgree) { EXPECT_EQ(count_of(bare(), GetParam().disagreeing), 0) << GetParam().what; }

// Every entry becomes a test of its own, so one broken rule does not hide the others, and a new
// rule needs only a new entry. The tests are numbered by position, so an entry put in the middle
// shifts the later numbers. Parameters are created before the environment's SetUp, so they can
// hold query texts but nothing read from the vault.
INSTANTIATE_TEST_SUITE_P(Keys, SellerVaultAgreementTest, ::testing::ValuesIn(agreements));

}  // namespace
}  // namespace quillon::bench
