// What the analysis reads for one product, at 2025-03-01: the cost valid today, the commission of
// the last 30 days' sales and its fallbacks, the ABC class, the orders' window and the settings.

#include "app/promotions/promo_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/db/store_test_support.h"

namespace quillon::promotions {
namespace {

// The helpers write rows for product 7, straight into the tables that the lookups read, so a test
// can shape dates and values freely.
class PromoLookups : public db::test::StoreTest {
 protected:
  void cost(const char* date, double value) {
    run(std::string("INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES (7, 'cost_price', ") +
        std::to_string(value) + ", '" + date + "')");
  }
  void sale(const char* day, const char* doc, int report_type, double retail, double paid) {
    run(std::string("INSERT INTO financial_reports (rrd_id, nm_id, rr_dt, doc_type_name, report_type, "
                    "retail_price_withdisc_rub, ppvz_for_pay) VALUES (") + std::to_string(++rrd_id_) + ", 7, '" +
        day + "', '" + doc + "', " + std::to_string(report_type) + ", " + std::to_string(retail) + ", " +
        std::to_string(paid) + ")");
  }
  int rrd_id_ = 0;
  void constant(const char* key, double value) {
    run(std::string("INSERT OR REPLACE INTO global_constants (key, value) VALUES ('") + key + "', " +
        std::to_string(value) + ")");
  }
};

// A price dated in the future is used while there is nothing else. One dated yesterday then wins
// over it, and so does one with an empty date, which counts as already in force.
TEST_F(PromoLookups, CostPriceValidToday) {
  EXPECT_EQ(cost_price_at_date(db(), 7), std::nullopt);
  cost("2025-03-02", 350);
  EXPECT_EQ(cost_price_at_date(db(), 7), 350.0);
  cost("2025-02-28", 300);
  EXPECT_EQ(cost_price_at_date(db(), 7), 300.0);
  run("DELETE FROM product_attributes");
  cost("", 280);
  cost("2025-03-02", 350);
  EXPECT_EQ(cost_price_at_date(db(), 7), 280.0);
}

// With no sales and no constant the answer is 22, and a stored constant of 0 is taken as a real
// zero.
TEST_F(PromoLookups, CommissionOfTheLastSalesElseTheConstant) {
  EXPECT_EQ(commission_pct_for_sku(db(), 7, 30), 22.0);
  constant("default_commission_pct", 0);
  EXPECT_EQ(commission_pct_for_sku(db(), 7, 30), 0.0);
  // The two sales that count bring 1500 at retail and 1200 paid out, so the commission is 300 /
  // 1500 = 20%. The return, the row of report type 2 and the sale of January 29, a day before the
  // window opens, must stay out; the return alone would push the result to 40%.
  sale("2025-02-20T10:00:00", "Продажа", 1, 1000, 800);
  sale("2025-02-21", "Продажа", 1, 500, 400);
  sale("2025-02-21", "Возврат", 1, 500, 0);
  sale("2025-02-21", "Продажа", 2, 500, 0);
  sale("2025-01-29", "Продажа", 1, 500, 0);
  EXPECT_EQ(commission_pct_for_sku(db(), 7, 30), 20.0);
}

TEST_F(PromoLookups, AbcClassAndOrdersWindow) {
  // Spaces and case are forgiven, but a longer value is not cut to its first letter, and the third
  // value is the Cyrillic letter that merely looks like a Latin A.
  const std::pair<const char*, AbcClass> classes[] = {{"' a '", AbcClass::a}, {"'AB'", AbcClass::none},
                                                      {"'А'", AbcClass::none}, {"'c'", AbcClass::c}};
  for (const auto& [value, expected] : classes) {
    run("DELETE FROM product_attributes");
    run(std::string("INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES (7, 'abc_class', ") +
        value + ", '')");
    EXPECT_EQ(abc_class_of_sku(db(), 7), expected) << value;
  }
  // Thirty days before March 1 is January 30, whose midnight still counts; the order one second
  // earlier does not.
  run("INSERT INTO orders (nm_id, date) VALUES (7, '2025-01-30T00:00:00'), (7, '2025-01-29T23:59:59'), "
      "(8, '2025-02-15')");
  EXPECT_EQ(orders_since_for_sku(db(), 7), 1);
}

TEST_F(PromoLookups, SettingsAndTheirFallbacks) {
  PromoCostInputs inputs = load_promo_cost_settings(db());
  EXPECT_EQ(inputs.tax_rate_before, 0.06);
  EXPECT_EQ(inputs.tax_rate_after, 0.15);
  EXPECT_EQ(inputs.avg_days_in_stock, 30);
  // A zero counts as unset for these two: the tax falls back to the other constant, held in
  // percent, so 7 becomes 0.07, and the days return to 30.
  constant("tax_rate_before", 0);
  constant("Налог", 7);
  constant("avg_days_in_stock", 0);
  EXPECT_EQ(load_promo_cost_settings(db()).tax_rate_before, 0.07);
  EXPECT_EQ(load_promo_cost_settings(db()).avg_days_in_stock, 30);
  // The stored number loses its fraction, so 1.9 becomes 1, and whatever falls outside 0 to 2
  // becomes 0, including 1e12, which would not fit an int.
  const std::pair<double, int> modes[] = {{1.9, 1}, {2, 2}, {3, 0}, {-1, 0}, {1e12, 0}};
  for (const auto& [stored, mode] : modes) {
    constant("tax_mode", stored);
    EXPECT_EQ(load_promo_cost_settings(db()).tax_mode, mode) << stored;
  }
}

}  // namespace
}  // namespace quillon::promotions
