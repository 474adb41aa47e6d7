// The threshold tax regime's yearly revenue across the end of a year: it starts again at 1 January,
// so January is taxed at the first rate, and the recompute after a change of one product's cost
// leaves every row as a rebuild writes it, in the three regimes, over rows that runs of each year
// wrote (as the synchronisations of the days do). The starting revenue of the settings belongs to
// the year of the first stored day: every run over later days leaves it out.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_steps.h"
#include "core/console.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/pnl/pnl_rows.h"

namespace quillon::analytics {
namespace {

using Settings = std::vector<std::pair<std::string, double>>;
using test::PnlRow;

const std::vector<std::string> days = {"2023-12-29", "2023-12-30", "2023-12-31",
                                       "2024-01-01", "2024-01-02", "2024-01-03"};

Settings threshold(bool accurate, double initial_revenue = 0) {
  return {{"tax_mode", 2},
          {"tax_threshold", 25'000},
          {"tax_rate_before", 6},
          {"tax_rate_after", 15},
          {"tax_initial_revenue", initial_revenue},
          {"tax_accurate_transition", accurate ? 1.0 : 0.0}};
}

// Products 1 to 4 sell each day for 1 000, 2 000, 3 000 and 4 000: 10 000 a day, so that each
// year's third day passes the threshold of 25 000. Each costs 100 from the first day on.
class PnlTaxYear : public test::AnalyticsStoreTest {
 protected:
  PnlTaxYear() {
    int line = 0;
    for (const std::string& day : days) {
      for (std::int64_t nm_id = 1; nm_id <= 4; ++nm_id) {
        const double amount = 1000.0 * static_cast<double>(nm_id);
        run(fmt::format("INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, quantity, "
                        "retail_price_withdisc_rub, retail_amount, ppvz_for_pay, report_type) "
                        "VALUES ({}, '{}T10:00:00', {}, 'Продажа', 1, {}, {}, {}, 1)",
                        ++line, day, nm_id, amount, amount, amount * 0.7));
      }
    }
    for (std::int64_t nm_id = 1; nm_id <= 4; ++nm_id) cost_price(nm_id, "2023-12-01", 100);
  }

  void settings(const Settings& constants) {
    run("DELETE FROM global_constants");
    for (const auto& [key, value] : constants) {
      run(fmt::format("INSERT INTO global_constants (key, value) VALUES ('{}', {})", key, value));
    }
  }

  void cost_price(std::int64_t nm_id, std::string_view date, double value) {
    run(fmt::format("INSERT OR REPLACE INTO product_attributes (nm_id, attribute_key, value, date) "
                    "VALUES ({}, 'cost_price', {}, '{}')",
                    nm_id, value, date));
  }

  // The tax of each day, all products together, rounded to the kopeck.
  std::vector<std::string> day_taxes() {
    return rows("SELECT date, round(SUM(value), 2) FROM normalized_metrics WHERE metric = 'налог_руб' "
                "GROUP BY date ORDER BY date");
  }

  std::vector<PnlRow> pnl() { return test::pnl_rows(db()); }

  std::vector<PnlRow> rebuilt() {
    test::ok(materialize_pnl_metrics(db(), days.front(), days.back()));
    return pnl();
  }

  console::Capture quiet_;
};

TEST_F(PnlTaxYear, JanuaryIsTaxedAtTheRateBeforeTheThreshold) {
  const struct {
    bool accurate;
    std::string crossing;  // the tax of each year's third day
  } cases[] = {
      // 5 000 below the threshold at 6 %, 5 000 above it at 15 %.
      {true, "1050"},
      {false, "1500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accurate ? "accurate transition" : "no split");
    settings(threshold(c.accurate));
    rebuilt();
    EXPECT_EQ(day_taxes(), (std::vector<std::string>{"2023-12-29|600", "2023-12-30|600", "2023-12-31|" + c.crossing,
                                                     "2024-01-01|600", "2024-01-02|600",
                                                     "2024-01-03|" + c.crossing}));
  }
}

TEST_F(PnlTaxYear, ACostChangeOfOneProductGivesTheRowsOfARebuildInEveryRegime) {
  const struct {
    std::string_view name;
    Settings constants;
  } regimes[] = {
      {"revenue", {{"tax_mode", 0}, {"Налог", 6}}},
      {"profit", {{"tax_mode", 1}, {"Налог", 15}}},
      {"threshold, accurate transition", threshold(true)},
      {"threshold, no split", threshold(false)},
  };
  for (const auto& regime : regimes) {
    SCOPED_TRACE(regime.name);
    settings(regime.constants);
    run("DELETE FROM normalized_metrics; DELETE FROM product_attributes WHERE date = '2024-01-02'");
    test::ok(materialize_pnl_metrics(db(), "2023-12-29", "2023-12-31"));
    test::ok(materialize_pnl_metrics(db(), "2024-01-01", "2024-01-03"));
    cost_price(2, "2024-01-02", 250);
    test::ok(recompute_pnl_in_steps(db(), {.products = {{2, "2024-01-02"}}}, {.budget = 40}));
    const std::vector<PnlRow> recomputed = pnl();
    EXPECT_EQ(recomputed, rebuilt());
    EXPECT_EQ(recomputed.size(), days.size() * 4 * 30);
  }
}

// 12 000 earned in 2023 before 29 December: that year passes the threshold on its second stored day,
// 2024 on its third, as without it. Each way a range of the days is written again gives the rows of
// a whole rebuild: a sync of the days, then one of 2 January alone, a rebuild of January, a cost
// change on 1 January with its recompute.
TEST_F(PnlTaxYear, TheStartingRevenueCountsOnlyInTheYearOfTheFirstStoredDay) {
  const struct {
    bool accurate;
    std::vector<std::string> taxes;
  } cases[] = {
      // 30 December: 3 000 below the threshold at 6 %, 7 000 above it at 15 %.
      {true, {"2023-12-29|600", "2023-12-30|1230", "2023-12-31|1500", "2024-01-01|600", "2024-01-02|600",
              "2024-01-03|1050"}},
      {false, {"2023-12-29|600", "2023-12-30|1500", "2023-12-31|1500", "2024-01-01|600", "2024-01-02|600",
               "2024-01-03|1500"}},
  };
  const struct {
    std::string_view name;
    std::function<void()> write;
  } runs[] = {
      {"a sync of the days", [&] { test::ok(materialize_pnl_metrics(db(), "2023-12-29", "2024-01-03")); }},
      {"a sync of 2 January", [&] { test::ok(materialize_pnl_metrics(db(), "2024-01-02", "2024-01-02")); }},
      {"a rebuild of January", [&] { test::ok(materialize_pnl_metrics(db(), "2024-01-01", "2024-01-03")); }},
      {"a cost change on 1 January",
       [&] {
         cost_price(3, "2024-01-01", 400);
         test::ok(recompute_pnl_in_steps(db(), {.products = {{3, "2024-01-01"}}}, {.budget = 40}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accurate ? "accurate transition" : "no split");
    settings(threshold(c.accurate, 12'000));
    run("DELETE FROM normalized_metrics; DELETE FROM product_attributes WHERE date = '2024-01-01'");
    for (const auto& each : runs) {
      SCOPED_TRACE(each.name);
      each.write();
      const std::vector<PnlRow> written = pnl();
      EXPECT_EQ(day_taxes(), c.taxes);
      EXPECT_EQ(written, rebuilt());
    }
  }
}

}  // namespace
}  // namespace quillon::analytics
