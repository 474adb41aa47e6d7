// The promotion tables through their commands and store: the list orders, the row form's reading
// rules, what an upsert keeps, a batch cut short, and the recompute of one stored promotion.

#include "app/promotions/promotion_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/rfc3339.h"
#include "market/records/promotions/calendar.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::promotions {
namespace {

using db::test::StoreTest;

market::WBPromotion entry(std::int64_t id, const char* start, const char* type = "regular") {
  market::WBPromotion promotion{.id = id, .name = "p" + std::to_string(id), .type = type};
  promotion.startDateTime = start;
  promotion.endDateTime = "2025-05-01T00:00:00Z";
  return promotion;
}

// The verdict and delta are whatever the caller says and are not worked out from the prices. A
// test can thus set up any order of rows, and a recompute is seen to replace the verdict.
WbPromotionProductRow product(std::int64_t promo_id, std::int64_t nm_id, const char* verdict,
                              std::optional<double> delta) {
  return WbPromotionProductRow{.promo_id = promo_id,
                               .nm_id = nm_id,
                               .current_price = 1000.0,
                               .plan_price = 900.0,
                               .current_discount_pct = 10,
                               .plan_discount_pct = 20,
                               .currency_code = "RUB",
                               .cost_price_source = "attribute",
                               .profit_delta_per_unit = delta,
                               .verdict = verdict,
                               .computed_at = "2025-01-01T00:00:00Z",
                               .raw_ref_sha = "sha"};
}

// Commands sent through the harness and direct calls of the store work on one database, so a test
// can write by one way and read by the other.
class PromotionStore : public StoreTest {
 protected:
  PromotionStore() {
    state_->db = shared_db();
  }
  webview::Answer invoke(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }
  // A failed ASSERT in a helper leaves the helper and not the test that called it, so the test
  // goes on after the failure is recorded.
  void store(const std::vector<WbPromotionRow>& rows) { ASSERT_EQ(upsert_promotion(db(), rows), rows.size()); }

  // Members are initialised in the order they are declared, so state_ has to stand before
  // harness_, which is built from it. The constructor's body sets the database afterwards on the
  // same state object.
  std::shared_ptr<app::AppState> state_ = app::testing::InvokeHarness::start_state();
  app::testing::InvokeHarness harness_{state_};
};

TEST_F(PromotionStore, ListsLatestStartFirstWithNullsWithoutDetails) {
  EXPECT_EQ(invoke("list_wb_promotions").body, "[]");
  store({build_promotion_row(entry(1, "2025-03-01T00:00:00+03:00"), std::nullopt, std::nullopt, 1),
         build_promotion_row(entry(2, "2025-04-01T00:00:00Z"), std::nullopt, std::nullopt, 1)});
  const webview::Answer answer = invoke("list_wb_promotions");
  ASSERT_TRUE(answer.ok) << answer.body;
  // Position 2 is right behind the opening "[{", so this proves that promotion 2, with the later
  // start, is the first object of the list.
  EXPECT_EQ(answer.body.find(R"("promo_id":2)"), 2u) << answer.body;
  // Missing values are written out as null and their keys are not dropped, and the start keeps its
  // +03:00 offset instead of being turned into UTC.
  EXPECT_NE(answer.body.find(
                R"({"promo_id":1,"name":"p1","description":null,"advantages_json":null,"promo_type":"regular",)"
                R"("start_date":"2025-03-01T00:00:00+03:00","end_date":"2025-05-01T00:00:00Z","in_promo_action_total":null,)"
                R"("in_promo_action_leftovers":null,"not_in_promo_action_total":null,"not_in_promo_action_leftovers":null,)"
                R"("participation_percentage":null,"exception_products_count":null,"ranging_json":null,"raw_ref_sha":null,)"
                R"("synced_at":"2025-03-01T09:15:42Z","seller_id":1})"),
            std::string::npos)
      << answer.body;
}

TEST_F(PromotionStore, APromotionsDatesAreKeptAsWrittenUnderTheirOwnDay) {
  // In UTC this start would be 21:30 on December 11, a day early, so the offset and even the half
  // second are kept. Only the spelling is evened out: the end loses its lower-case t and z and its
  // trailing space.
  const auto listed = market::read_wb_promotions_list(
      R"({"data":{"promotions":[{"id":3,"name":"Зима","startDateTime":"2026-12-12T02:30:00.5+05:00",)"
      R"("endDateTime":"2026-12-20t23:00:00z ","type":"regular"}]}})");
  ASSERT_TRUE(listed.has_value()) << listed.error().text();
  const WbPromotionRow row = build_promotion_row(listed->data.promotions.at(0), std::nullopt, std::nullopt, 1);
  EXPECT_EQ(row.start_date, "2026-12-12T02:30:00.5+05:00");
  EXPECT_EQ(row.end_date, "2026-12-20T23:00:00Z");
  // The details' dates stand in for a list entry's that are missing, when they are date-times.
  market::WBPromotion bare{.id = 4, .name = "b", .type = "regular"};
  market::WBPromotionDetails details{.id = 4, .name = "b", .startDateTime = "2026-12-12T02:30:00+05:00",
                                     .endDateTime = "12.12.2026"};
  const WbPromotionRow from_details = build_promotion_row(bare, details, std::nullopt, 1);
  EXPECT_EQ(from_details.start_date, "2026-12-12T02:30:00+05:00");
  // A details date in another format is not taken over, and the row gets an empty string instead
  // of an error.
  EXPECT_EQ(from_details.end_date, "");
}

// A sync without a raw copy passes no key, and the upsert must then leave the earlier reference in
// place. The keys k1, none, k2 therefore read back as k1, k1, k2.
TEST_F(PromotionStore, AnAbsentRawKeyKeepsTheStoredOne) {
  const std::vector<std::optional<std::string>> keys{"k1", std::nullopt, "k2"};
  std::vector<std::string> seen;
  for (const auto& key : keys) {
    store({build_promotion_row(entry(7, "2025-03-01T00:00:00Z"), std::nullopt, key, 1)});
    seen.push_back(rows("SELECT raw_ref_sha FROM wb_promotions WHERE promo_id = 7").at(0));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"k1", "k1", "k2"}));
}

TEST_F(PromotionStore, ABatchStopsAtAnUnknownPromotionAndKeepsWhatCameBefore) {
  store({build_promotion_row(entry(7, "2025-03-01T00:00:00Z"), std::nullopt, std::nullopt, 1)});
  // Promotion 99 is not stored, so the second row is refused. The caller gets an error and no
  // count, yet product 1 stays written and product 3 is not reached: the batch is not undone as a
  // whole.
  const auto written = upsert_promotion_product(db(), {product(7, 1, "loss", -1.0), product(99, 2, "loss", -1.0),
                                                       product(7, 3, "loss", -1.0)});
  EXPECT_FALSE(written.has_value());
  EXPECT_EQ(rows("SELECT nm_id FROM wb_promotion_products"), (std::vector<std::string>{"1"}));
  // An empty batch has to be answered with 0 even when the lock can no longer be taken.
  poison_lock();
  EXPECT_EQ(upsert_promotion_product(db(), {}), 0u);
  EXPECT_EQ(upsert_promotion(db(), {}), 0u);
}

TEST_F(PromotionStore, ProductsWorstFirstAndTheRowFormsRules) {
  store({build_promotion_row(entry(7, "2025-03-01T00:00:00Z"), std::nullopt, std::nullopt, 1)});
  ASSERT_EQ(upsert_promotion_product(db(), {product(7, 1, "profitable", 10.0), product(7, 2, "loss", -5.0),
                                            product(7, 3, "loss", std::nullopt), product(7, 4, "undefined", 0.0),
                                            product(7, 5, "breakeven", 1.0), product(7, 6, "weird", 0.0)}),
            6u);
  // Any value but 0 or 1 is unusual in this column; 2 is put there to show that it reads as true.
  run("UPDATE wb_promotion_products SET in_action = 2 WHERE nm_id = 1");
  const auto listed = list_promotion_products(db(), 7, 1);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  std::vector<std::int64_t> order;
  for (const auto& row : *listed) order.push_back(row.nm_id);
  // The verdict ranks first: loss, breakeven, profitable, then undefined and the unknown word at
  // the end. Among the losses -5 precedes the one without a delta. Product 1 therefore sits at
  // index 3, which the next check relies on.
  EXPECT_EQ(order, (std::vector<std::int64_t>{2, 3, 5, 1, 4, 6}));
  EXPECT_TRUE(listed->at(3).in_action);
  const webview::Answer answer = invoke("list_wb_promotion_products", R"({"promoId":7})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body.find(R"([{"promo_id":7,"nm_id":2,"in_action":false,"current_price":1000.0,)"), 0u)
      << answer.body;

  // The source is a required text in the row form, so one NULL fails the whole list; the row is
  // neither skipped nor filled with a default.
  run("UPDATE wb_promotion_products SET cost_price_source = NULL WHERE nm_id = 4");
  const webview::Answer failed = invoke("list_wb_promotion_products", R"({"promoId":7})");
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.body.find("list_wb_promotion_products failed: "), std::string::npos) << failed.body;
}

// The refusals come first: an unknown promotion and one of type auto each give an error that names
// the promotion. A regular one without stored products is no error and answers 0.
TEST_F(PromotionStore, RecomputeRewritesTheStoredProductsOfARegularPromotion) {
  EXPECT_NE(invoke("recompute_wb_promotion_analysis", R"({"promoId":99})").body.find("promotion 99 not found"),
            std::string::npos);
  store({build_promotion_row(entry(5, "2025-03-01T00:00:00Z", "auto"), std::nullopt, std::nullopt, 1),
         build_promotion_row(entry(7, "2025-03-01T00:00:00Z"), std::nullopt, std::nullopt, 1)});
  EXPECT_NE(invoke("recompute_wb_promotion_analysis", R"({"promoId":5})")
                .body.find("promotion 5 is type='auto' — recompute supported only for regular"),
            std::string::npos);
  EXPECT_EQ(invoke("recompute_wb_promotion_analysis", R"({"promoId":7})").body, "0");

  ASSERT_EQ(upsert_promotion_product(db(), {product(7, 1, "loss", -1.0), product(7, 2, "loss", -1.0),
                                            product(7, 3, "loss", -1.0)}),
            3u);
  // A missing current price is read as 0, and the recompute writes that 0 back, as the third row
  // below shows.
  run("UPDATE wb_promotion_products SET current_price = NULL WHERE nm_id = 3");
  const webview::Answer answer = invoke("recompute_wb_promotion_analysis", R"({"promoId":7})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, "3");
  // Prices, discounts and the raw reference survive the recompute, while the time and the verdict
  // are new. No cost price is stored for these products, so the former loss turns into undefined
  // with a zero margin.
  EXPECT_EQ(rows("SELECT nm_id, current_price, plan_price, current_discount_pct, plan_discount_pct, computed_at, "
                 "raw_ref_sha, verdict, margin_pct_current FROM wb_promotion_products ORDER BY nm_id"),
            (std::vector<std::string>{"1|1000|900|10|20|2025-03-01T09:15:42Z|sha|undefined|0",
                                      "2|1000|900|10|20|2025-03-01T09:15:42Z|sha|undefined|0",
                                      "3|0|900|10|20|2025-03-01T09:15:42Z|sha|undefined|0"}));
  // The id must be a JSON number; a string of digits is not converted.
  EXPECT_FALSE(invoke("recompute_wb_promotion_analysis", R"({"promoId":"7"})").ok);
}

}  // namespace
}  // namespace quillon::promotions
