// The profit-and-loss materialisation: the day × product aggregate of the main report, its 30
// metric rows, storage and advertising left to the account, cost prices, the three tax regimes and
// the replacement of a range's "fin_report" rows.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "core/console.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

// One line of the realization report; only the columns the aggregate reads.
struct ReportLine {
  std::string day;
  std::int64_t nm_id = 1;
  // By default a line is a sale. "Возврат" makes it a return, and an empty text suits logistics
  // and storage lines, which are neither.
  std::string doc = "Продажа";
  std::int64_t quantity = 0;
  double price = 0;          // retail_price_withdisc_rub
  double retail_amount = 0;  // RA
  double for_pay = 0;        // ppvz_for_pay
  std::string oper;
  std::string bonus;
  double delivery = 0;
  double storage = 0;
  double deduction = 0;
  // Type 1 belongs to the main report, the one that is aggregated; tests use 2 for a line that
  // must not count.
  int report_type = 1;
};

// The helpers write straight into the source tables, materialize() runs the aggregation over a
// range of days, and value() and values() read the resulting metrics back.
class PnlMetricsTest : public test::AnalyticsStoreTest {
 protected:
  void add(const ReportLine& line) {
    // The id is one above the highest so far, so lines never collide. The time after the day
    // matters: as text "2024-05-31T10:00:00" sorts after "2024-05-31", so an end compared as a
    // bare date would lose the last day. Texts go into the SQL unescaped and must hold no single
    // quote.
    run(fmt::format(
        "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, subject_name, doc_type_name, quantity, "
        "retail_price_withdisc_rub, retail_amount, ppvz_for_pay, supplier_oper_name, bonus_type_name, delivery_rub, "
        "storage_fee, deduction, report_type) VALUES ((SELECT COALESCE(MAX(rrd_id), 0) + 1 FROM financial_reports), "
        "'{}T10:00:00', {}, 'Куртки', '{}', {}, {}, {}, {}, '{}', '{}', {}, {}, {}, {})",
        line.day, line.nm_id, line.doc, line.quantity, line.price, line.retail_amount, line.for_pay, line.oper,
        line.bonus, line.delivery, line.storage, line.deduction, line.report_type));
  }
  // A sale of one unit at `amount`, realized and paid out at the same amount.
  void sale(const std::string& day, std::int64_t nm_id, double amount) {
    // With realized and paid-out amounts equal there is no commission, so expected values follow
    // from the amount alone.
    add({.day = day, .nm_id = nm_id, .quantity = 1, .price = amount, .retail_amount = amount, .for_pay = amount});
  }
  void storage(const std::string& day, std::int64_t nm_id, double fee) {
    add({.day = day, .nm_id = nm_id, .doc = "", .oper = "Хранение", .storage = fee});
  }
  void constant(const std::string& key, double value) {
    run(fmt::format("INSERT INTO global_constants (key, value) VALUES ('{}', {})", key, value));
  }
  // An empty date makes an undated entry, which counts as earlier than every dated one.
  void cost_price(std::int64_t nm_id, const std::string& date, double value) {
    run(fmt::format("INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES ({}, 'cost_price', {}, '{}')",
                    nm_id, value, date));
  }
  // The source is a parameter so that a test can plant rows another source owns, such as the
  // storage detail that the split reads.
  void metric_row(const std::string& day, std::int64_t product, const std::string& metric, double value,
                  const std::string& source) {
    run(fmt::format("INSERT INTO normalized_metrics (date, product_id, metric, value, unit, source) "
                    "VALUES ('{}', {}, '{}', {}, 'руб', '{}')",
                    day, product, metric, value, source));
  }
  void ad_spend(const std::string& day, std::int64_t nm_id, double sum) {
    // Counting the rows already there gives each insert an advert_id of its own.
    run(fmt::format("INSERT INTO campaign_stats (date, advert_id, nm_id, sum) VALUES ('{}', {}, {}, {})", day,
                    integer("SELECT COUNT(*) FROM campaign_stats") + 1, nm_id, sum));
  }
  std::size_t materialize(const std::string& from, const std::string& to) {
    return test::ok(materialize_pnl_metrics(db(), from, to));
  }
  // The values of one metric, by product, as "product=value".
  std::vector<std::string> values(const std::string& metric) {
    // Values are rounded to 4 places and SQLite prints a real with its decimal point, hence
    // "7=1000.0". The dates order the list but are not shown, so this suits tests that look at a
    // single day.
    return rows(fmt::format("SELECT product_id || '=' || round(value, 4) FROM normalized_metrics "
                            "WHERE metric = '{}' ORDER BY date, product_id",
                            metric));
  }
  double value(const std::string& day, std::int64_t product, const std::string& metric) {
    const auto found = rows(fmt::format(
        "SELECT value FROM normalized_metrics WHERE date = '{}' AND product_id = {} AND metric = '{}'", day, product,
        metric));
    EXPECT_EQ(found.size(), 1u) << metric;
    // A missing row fails the expectation above; returning -1 lets the test go on without touching
    // an empty list.
    return found.empty() ? -1 : std::stod(found.front());
  }
};

TEST_F(PnlMetricsTest, ARangeWithoutMainReportRowsWritesNothingAndSaysSo) {
  // The only line is of report type 2, so the range has data but nothing for the aggregate.
  add({.day = "2024-05-10", .quantity = 1, .price = 500, .report_type = 2});
  const console::Capture capture;
  EXPECT_EQ(materialize("2024-05-01", "2024-05-31"), 0u);
  // The summary line is printed even when no metric was written.
  EXPECT_EQ(capture.lines(console::Stream::out),
            std::vector<std::string>{"📊 [FinAgg] Агрегировано 0 метрик из financial_reports за 2024-05-01 — 2024-05-31"});
  EXPECT_EQ(integer("SELECT COUNT(*) FROM normalized_metrics"), 0);
}

TEST_F(PnlMetricsTest, OnlyTheMainReportCountsUpToTheLastDayOfTheRange) {
  sale("2024-05-31", 7, 1000);
  add({.day = "2024-05-31", .nm_id = 7, .quantity = 1, .price = 1000, .report_type = 2});
  add({.day = "2024-05-31", .nm_id = 0, .quantity = 1, .price = 300});  // no product: no record
  sale("2024-06-01", 7, 50);                                             // after the range
  // One day with one product makes one record, and a record always gives 30 rows. The other three
  // lines add none.
  EXPECT_EQ(materialize("2024-05-01", "2024-05-31"), 30u);
  EXPECT_EQ(values("выкупы_руб"), std::vector<std::string>{"7=1000.0"});
  EXPECT_EQ(rows("SELECT DISTINCT source FROM normalized_metrics"), std::vector<std::string>{"fin_report"});
}

TEST_F(PnlMetricsTest, ThirtyRowsInTheirOrderAndUnitsWithReturnsAboveSales) {
  // A cost is set so that the zero cost expected below comes from the number of units and not from
  // a missing price.
  cost_price(1, "", 100);
  add({.day = "2024-05-02", .quantity = 3, .price = 300, .retail_amount = 300, .for_pay = 250});
  add({.day = "2024-05-02", .doc = "Возврат", .quantity = 5, .price = 500, .retail_amount = 500, .for_pay = 400});
  EXPECT_EQ(materialize("2024-05-01", "2024-05-31"), 30u);
  // Ordering by id shows the order in which the rows were inserted.
  EXPECT_EQ(rows("SELECT metric || ' ' || unit FROM normalized_metrics ORDER BY id"),
            (std::vector<std::string>{
                "выкупы_руб руб", "выкупы_шт шт", "к_оплате_руб руб", "возвраты_руб руб", "возвраты_шт шт",
                "логистика_прямая_руб руб", "логистика_обратная_руб руб", "логистика_общая_руб руб",
                "возмещение_логистики_руб руб", "комиссия_факт_руб руб", "спп_руб руб", "вознаграждение_вв_руб руб",
                "ндс_вв_руб руб", "эквайринг_руб руб", "возмещение_пвз_руб руб", "прочие_удержания_руб руб",
                "хранение_руб руб", "приёмка_руб руб", "штрафы_руб руб", "компенсации_руб руб", "удержания_руб руб",
                "себестоимость_товара_руб руб", "налог_руб руб", "затраты_рекламу_руб руб", "валовая_прибыль_руб руб",
                "чистая_прибыль_руб руб", "прибыль_на_единицу_руб руб", "маржинальность_валовая_(без рекламы)_pct %",
                "рентабельность_чистая_(чистая, с учетом рекламы)_pct %", "drr_к_заказам_pct %"}));
  // 3 sold less 5 returned would be −2, but the units stop at 0, and with them the cost and the
  // profit per unit. Revenue is not held back: 300 − 500 = −200. With revenue below zero the
  // margin is 0 instead of a quotient.
  EXPECT_EQ(value("2024-05-02", 1, "выкупы_шт"), 0);
  EXPECT_EQ(value("2024-05-02", 1, "возвраты_шт"), 5);
  EXPECT_EQ(value("2024-05-02", 1, "себестоимость_товара_руб"), 0);
  EXPECT_EQ(value("2024-05-02", 1, "прибыль_на_единицу_руб"), 0);
  EXPECT_EQ(value("2024-05-02", 1, "выкупы_руб"), -200);
  EXPECT_EQ(value("2024-05-02", 1, "маржинальность_валовая_(без рекламы)_pct"), 0);
  EXPECT_EQ(value("2024-05-02", 1, "drr_к_заказам_pct"), 0);
}

TEST_F(PnlMetricsTest, MarginsHaveOneDecimal) {
  // R 1000, paid out in full (K 0), deductions 876.55: G 123.45.
  add({.day = "2024-05-03", .quantity = 1, .price = 1000, .retail_amount = 1000, .for_pay = 1000, .deduction = 876.55});
  materialize("2024-05-01", "2024-05-31");
  EXPECT_DOUBLE_EQ(value("2024-05-03", 1, "валовая_прибыль_руб"), 123.45);
  // 123.45 of 1000 is 12.345 %, kept as 12.3, while the profit itself is stored unrounded.
  EXPECT_EQ(value("2024-05-03", 1, "маржинальность_валовая_(без рекламы)_pct"), 12.3);
}

TEST_F(PnlMetricsTest, LogisticsToTheCustomerMatchesItsPatternByCase) {
  add({.day = "2024-05-04", .doc = "", .oper = "Логистика", .bonus = "Доставка К клиенту при продаже", .delivery = 70});
  add({.day = "2024-05-04", .doc = "", .oper = "Логистика", .bonus = "Возврат от клиента", .delivery = 30});
  add({.day = "2024-05-04", .doc = "", .oper = "Логистика", .bonus = "к клиенту при продаже", .delivery = 5});
  materialize("2024-05-01", "2024-05-31");
  EXPECT_EQ(value("2024-05-04", 1, "логистика_прямая_руб"), 70);
  // "К клиенту" with a capital letter counts as the way to the customer, 70. The lower-case "к
  // клиенту" does not match and joins the return: 30 + 5 = 35.
  EXPECT_EQ(value("2024-05-04", 1, "логистика_обратная_руб"), 35);
}

TEST_F(PnlMetricsTest, StorageGoesByTheDetailRowsElseEvenlyElseToTheAccount) {
  struct Case {
    const char* name;
    // Pairs of product and amount; they serve as weights for the split, not as the amounts to be
    // charged.
    std::vector<std::pair<std::int64_t, double>> detail;
    std::vector<std::string> storage;
  };
  const Case cases[] = {
      {"detail of two products", {{1, 30}, {2, 70}}, {"1=300.0", "2=700.0", "3=0.0"}},
      {"no detail", {}, {"1=333.3333", "2=333.3333", "3=333.3333"}},
      {"detail only of products without records", {{8, 30}, {9, 70}}, {"0=1000.0", "1=0.0", "2=0.0", "3=0.0"}},
  };
  for (const Case& c : cases) {
    // The detail rows have to be deleted here as well: they come from another source, which a run
    // leaves in place, and would weigh in the next case.
    run("DELETE FROM financial_reports; DELETE FROM normalized_metrics");
    for (std::int64_t nm_id : {1, 2, 3}) sale("2024-05-05", nm_id, 100);
    // The day's storage is 400 + 600 = 1000 whichever product the lines name. By detail 30 : 70 it
    // splits into 300 and 700, leaving product 3 nothing; without detail each gets a third. When
    // none of the detailed products has a record, the whole sum goes to product 0.
    storage("2024-05-05", 0, 400);
    storage("2024-05-05", 2, 600);
    for (const auto& [product, amount] : c.detail) {
      metric_row("2024-05-05", product, "хранение_детализация_руб", amount, "api_storage");
    }
    materialize("2024-05-01", "2024-05-31");
    EXPECT_EQ(values("хранение_руб"), c.storage) << c.name;
  }
}

TEST_F(PnlMetricsTest, AdvertisingWithoutARecordGoesToTheAccountOnDaysWithRecords) {
  // The sale is what gives product 1 a record on this day; advertising alone does not create one.
  sale("2024-05-06", 1, 100);
  ad_spend("2024-05-06", 1, 40);
  ad_spend("2024-05-06", 5, 25);    // no record of product 5 that day
  ad_spend("2024-05-07", 1, 90);    // no record at all that day
  sale("2024-05-08", 1, 100);
  ad_spend("2024-05-08", 1, 10);
  ad_spend("2024-05-08", 6, 0.01);  // a difference of 0.01 writes nothing
  materialize("2024-05-01", "2024-05-31");
  // Product 0 stands for the account. On 2024-05-06 it takes the 25 left over from 65 after the 40
  // of product 1.
  EXPECT_EQ(rows("SELECT date || ' ' || product_id || '=' || value FROM normalized_metrics "
                 "WHERE metric = 'затраты_рекламу_руб' ORDER BY date, product_id"),
            (std::vector<std::string>{"2024-05-06 0=25.0", "2024-05-06 1=40.0", "2024-05-08 1=10.0"}));
}

TEST_F(PnlMetricsTest, TheCostPriceIsTheLatestDatedOnOrBeforeTheDayElseTheEarliest) {
  struct Case {
    std::vector<std::pair<std::string, double>> history;
    std::string day;
    double unit_cost;
  };
  // In the first case the undated 100 is the latest entry on or before the day; in the second the
  // entry of the same day already applies. The third has nothing that early and falls back to the
  // earliest entry, 120. In the last the entry in force is 0, which also gives way to the
  // earliest, 100.
  const Case cases[] = {
      {{{"", 100}, {"2024-03-01", 120}}, "2024-02-15", 100},
      {{{"", 100}, {"2024-03-01", 120}}, "2024-03-01", 120},
      {{{"2024-03-01", 120}}, "2024-02-15", 120},
      {{{"", 100}, {"2024-03-01", 0}}, "2024-04-10", 100},
  };
  for (const Case& c : cases) {
    run("DELETE FROM financial_reports; DELETE FROM normalized_metrics; DELETE FROM product_attributes");
    for (const auto& [date, cost] : c.history) cost_price(1, date, cost);
    // Two units, so that the expected cost is twice the unit price: 240 for a price of 120.
    add({.day = c.day, .quantity = 2, .price = 1000, .retail_amount = 1000, .for_pay = 1000});
    materialize(c.day, c.day);
    EXPECT_EQ(value(c.day, 1, "себестоимость_товара_руб"), 2 * c.unit_cost) << c.day;
  }
}

// The threshold settings of the worked example: 1 000 000, 6 % before, 8 % after, nothing earlier.
struct TaxCase {
  const char* name;
  std::vector<std::pair<std::string, double>> settings;
  double tax_of_first;   // the record of RA 25 000 on 2024-06-10 (or the lone record)
  double tax_of_second;  // the record on 2024-06-11
};

TEST_F(PnlMetricsTest, TaxOfTheThreeRegimes) {
  const std::vector<std::pair<std::string, double>> threshold = {
      {"tax_mode", 2}, {"tax_threshold", 1'000'000}, {"tax_rate_before", 6}, {"tax_rate_after", 8},
      {"tax_initial_revenue", 0}};
  // Returns the threshold settings plus the given ones, leaving the shared list unchanged for the
  // next case.
  auto with = [&](std::vector<std::pair<std::string, double>> more) {
    auto all = threshold;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // By 2024-06-10 the year stands at 950,000, and the day's 100,000 passes the threshold by
  // 50,000. Split exactly, the day owes 50,000 × 6 % + 50,000 × 8 % = 7,000, and product 1 with a
  // quarter of the revenue bears 1,750. Without the split the whole day takes 8 %: 2,000. The next
  // day is past the threshold in both: 1,000 × 8 % = 80.
  const TaxCase cases[] = {
      {"no settings", {}, 0, 0},
      {"revenue 6 %", {{"tax_mode", 0}, {"Налог", 6}}, 1500, 60},
      {"mode 1.7 reads as the profit regime", {{"tax_mode", 1.7}, {"Налог", 15}}, 3750, 150},
      {"threshold, accurate transition", with({{"tax_accurate_transition", 1}}), 1750, 80},
      {"threshold, no split", with({}), 2000, 80},
      {"threshold 0: always the first rate", {{"tax_mode", 2}, {"tax_rate_before", 6}, {"tax_rate_after", 8}}, 1500, 60},
  };
  for (const TaxCase& c : cases) {
    // The settings are cleared too, since a key left from the previous case would change the
    // regime of this one.
    run("DELETE FROM financial_reports; DELETE FROM normalized_metrics; DELETE FROM global_constants");
    for (const auto& [key, setting] : c.settings) constant(key, setting);
    // This sale is never materialized, yet it counts: the running revenue is taken from the report
    // lines and not from stored metrics.
    sale("2024-03-15", 9, 950'000);  // the year before the range
    // 2024-06-10: RA 25 000 + 75 000 = 100 000, the day that crosses the threshold.
    sale("2024-06-10", 1, 25'000);
    sale("2024-06-10", 2, 75'000);
    // A record without realized revenue: it leaves the day's total at 100,000 and must come out
    // with a tax of 0.
    add({.day = "2024-06-10", .nm_id = 3, .doc = "Возврат", .quantity = 1, .price = 10, .retail_amount = 0});
    sale("2024-06-11", 1, 1000);
    materialize("2024-06-10", "2024-06-11");
    EXPECT_DOUBLE_EQ(value("2024-06-10", 1, "налог_руб"), c.tax_of_first) << c.name;
    EXPECT_DOUBLE_EQ(value("2024-06-10", 3, "налог_руб"), 0) << c.name;
    EXPECT_DOUBLE_EQ(value("2024-06-11", 1, "налог_руб"), c.tax_of_second) << c.name;
  }
}

TEST_F(PnlMetricsTest, ProfitRegimeTaxesRevenueLessPayoutCostLogisticsAndAdvertising) {
  constant("tax_mode", 1);
  constant("Налог", 15);
  cost_price(1, "", 300);
  // RA 1000, P 800, C 300, L 100, A 50: E 650, base 350.
  add({.day = "2024-05-09", .quantity = 1, .price = 1000, .retail_amount = 1000, .for_pay = 800});
  add({.day = "2024-05-09", .doc = "", .oper = "Логистика", .bonus = "Возврат", .delivery = 100});
  ad_spend("2024-05-09", 1, 50);
  // P − C − L − A below zero: no tax.
  cost_price(2, "", 50);
  // Here 10 − 50 = −40. A negative base gives a tax of 0, not a negative one.
  add({.day = "2024-05-09", .nm_id = 2, .quantity = 1, .price = 100, .retail_amount = 100, .for_pay = 10});
  materialize("2024-05-01", "2024-05-31");
  EXPECT_DOUBLE_EQ(value("2024-05-09", 1, "налог_руб"), 52.5);
  EXPECT_DOUBLE_EQ(value("2024-05-09", 2, "налог_руб"), 0);
}

TEST_F(PnlMetricsTest, TheYearToDateRevenueStartsOnTheFirstOfJanuary) {
  constant("tax_mode", 2);
  constant("tax_threshold", 1000);
  constant("tax_rate_before", 6);
  constant("tax_rate_after", 8);
  sale("2023-12-31", 9, 5000);  // last year
  sale("2024-01-01", 9, 800);
  sale("2024-01-02", 1, 500);   // 800 + 500 crosses 1000
  // The range holds just the second of January, so the 800 of the day before must come from the
  // running total. On its own the 500 would stay under the threshold and give 30; with the 800 the
  // whole day is taxed at 8 %, which is 40.
  materialize("2024-01-02", "2024-01-02");
  EXPECT_DOUBLE_EQ(value("2024-01-02", 1, "налог_руб"), 40);
}

TEST_F(PnlMetricsTest, ARunReplacesTheRangesRowsAndKeepsOtherSources) {
  sale("2024-05-10", 1, 100);
  sale("2024-05-10", 2, 200);
  // Product 3 has no record, so this spend becomes a row of product 0, which the last run must
  // remove again.
  ad_spend("2024-05-10", 3, 25);
  metric_row("2024-05-10", 4, "хранение_детализация_руб", 5, "api_storage");
  materialize("2024-05-01", "2024-05-31");
  // The ids are left out of the comparison, as a replaced row need not keep its id.
  const auto first = rows("SELECT date, product_id, metric, value, unit, source FROM normalized_metrics ORDER BY 1, 2, 3");
  materialize("2024-05-01", "2024-05-31");
  EXPECT_EQ(rows("SELECT date, product_id, metric, value, unit, source FROM normalized_metrics ORDER BY 1, 2, 3"), first);

  // With their sources gone, the rows of product 2 and the account row may not survive the next
  // run. Replacement covers the whole range and not just the products that are still found.
  run("DELETE FROM financial_reports WHERE nm_id = 2; DELETE FROM campaign_stats");
  materialize("2024-05-01", "2024-05-31");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM normalized_metrics WHERE product_id IN (0, 2)"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM normalized_metrics WHERE product_id = 1 AND source = 'fin_report'"), 30);
  // The planted row has the same date but another source, and three runs have left it as it was.
  EXPECT_EQ(rows("SELECT value || source FROM normalized_metrics WHERE product_id = 4"),
            std::vector<std::string>{"5.0api_storage"});
}

TEST_F(PnlMetricsTest, AFailedWriteLeavesTheEarlierRowsOfTheRange) {
  sale("2024-05-11", 1, 100);
  materialize("2024-05-01", "2024-05-31");
  const auto before = rows("SELECT product_id, metric, value FROM normalized_metrics ORDER BY 1, 2");
  // The changed price and the added product make the new list differ from the stored one, so rows
  // left over from a half-finished run would show up.
  run("UPDATE financial_reports SET retail_price_withdisc_rub = 900");
  sale("2024-05-11", 2, 50);
  // The 10th row of the new list is refused.
  refuse_inserts("normalized_metrics", "NEW.metric = 'комиссия_факт_руб'");
  const auto failed = materialize_pnl_metrics(db(), "2024-05-01", "2024-05-31");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "refused");
  EXPECT_EQ(rows("SELECT product_id, metric, value FROM normalized_metrics ORDER BY 1, 2"), before);
}

// A span of months is built a month at a time; the running revenue of the threshold regime, the
// storage split and the account-level rows come out as runs of the single months give them.
TEST_F(PnlMetricsTest, ASpanOfMonthsGivesWhatItsMonthsGiveOneByOne) {
  for (const auto& [key, setting] : std::vector<std::pair<std::string, double>>{
           {"tax_mode", 2}, {"tax_threshold", 1000}, {"tax_rate_before", 6}, {"tax_rate_after", 8},
           {"tax_accurate_transition", 1}}) {
    constant(key, setting);
  }
  // April's 600 lies in another month than the sales that cross the threshold, so May comes out
  // right only if the running revenue carries over the month boundary.
  sale("2024-04-20", 1, 600);
  sale("2024-05-05", 1, 300);
  sale("2024-05-05", 2, 200);  // 600 + 500 crosses the threshold
  storage("2024-05-05", 0, 30);
  metric_row("2024-05-05", 2, "хранение_детализация_руб", 4, "api_storage");
  metric_row("2024-05-05", 5, "хранение_детализация_руб", 4, "api_storage");  // no sale: half to the account
  ad_spend("2024-05-05", 3, 25);
  sale("2024-06-01", 1, 400);
  sale("2024-06-01", 2, 100);
  // June has no storage detail, so its 12 are shared evenly, 6 for each product, while May is
  // split by detail.
  storage("2024-06-01", 0, 12);
  const std::string all_rows =
      "SELECT date, product_id, metric, round(value, 9), unit, source FROM normalized_metrics ORDER BY 1, 2, 3";
  const std::size_t written = materialize("2024-04-01", "2024-06-30");
  const auto span = rows(all_rows);
  // Only the generated rows go. The storage detail is an input of the split and has to stay for
  // the monthly runs.
  run("DELETE FROM normalized_metrics WHERE source = 'fin_report'");
  // C++ does not fix the order in which these three calls run. That does no harm, because a month
  // takes its running revenue from the report lines and not from metrics of earlier months.
  EXPECT_EQ(materialize("2024-04-01", "2024-04-30") + materialize("2024-05-01", "2024-05-31") +
                materialize("2024-06-01", "2024-06-30"),
            written);
  EXPECT_EQ(rows(all_rows), span);
  // Five records, one in April and two each in May and June, give 150 rows; the two account rows
  // of May make 152.
  EXPECT_EQ(written, 5 * 30 + 2u);  // the storage rest of 2024-05-05 and its advertising
}

TEST_F(PnlMetricsTest, AWriteFailingInALaterMonthLeavesTheEarlierMonthsAsTheyWere) {
  sale("2024-05-11", 1, 100);
  sale("2024-06-11", 1, 100);
  materialize("2024-05-01", "2024-06-30");
  const auto before = rows("SELECT date, product_id, metric, value FROM normalized_metrics ORDER BY 1, 2, 3");
  // Without this change May would be rewritten with equal values, and a month wrongly kept could
  // not be told from one that was restored.
  run("UPDATE financial_reports SET retail_price_withdisc_rub = 900");
  // The refusal hits June alone, when May's new rows have already been written. The whole span
  // must therefore succeed or fail as one.
  refuse_inserts("normalized_metrics", "NEW.date = '2024-06-11'");
  ASSERT_FALSE(materialize_pnl_metrics(db(), "2024-05-01", "2024-06-30").has_value());
  EXPECT_EQ(rows("SELECT date, product_id, metric, value FROM normalized_metrics ORDER BY 1, 2, 3"), before);
}

TEST_F(PnlMetricsTest, ARecordThatDoesNotConvertIsLeftOutAndReported) {
  sale("2024-05-12", 1, 100);
  sale("2024-05-12", 2, 100);
  // The byte FF never occurs in valid UTF-8, so this name cannot be converted to text, and the
  // record of product 2 is dropped.
  run("UPDATE financial_reports SET subject_name = X'FF' WHERE nm_id = 2");
  const console::Capture capture;
  // The bad record does not fail the run: product 1 still gets its 30 rows, and the problem shows
  // as a single line on the error stream.
  EXPECT_EQ(materialize("2024-05-01", "2024-05-31"), 30u);
  const auto errors = capture.lines(console::Stream::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("⚠️ [FinAgg] financial_reports: ")) << errors[0];
  EXPECT_EQ(values("выкупы_руб"), std::vector<std::string>{"1=100.0"});
}

}  // namespace
}  // namespace quillon::analytics
