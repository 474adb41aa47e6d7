// The calendar requests: the details' repeated key in the batch's order and its two refusals
// without a request, and an answer that does not read failing as Parse.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "market/wb/promotions_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

class PromotionsFetch : public FetchTest {};

TEST_F(PromotionsFetch, DetailsSendOneKeyPerIdAndRefuseTooMany) {
  const std::vector<std::int64_t> ids{125, 123};
  const auto details = get_promotion_details(adapter(), "T", ids);
  ASSERT_TRUE(details.has_value()) << debug_form(details.error());
  EXPECT_EQ(details->at(0).name, "ХИТЫ ГОДА");
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].target, "/calendar/api/v1/calendar/promotions/details?promotionIDs=125&promotionIDs=123");

  EXPECT_TRUE(get_promotion_details(adapter(), "T", {}).value().empty());
  std::vector<std::int64_t> many(101);
  std::iota(many.begin(), many.end(), 1);
  const auto refused = get_promotion_details(adapter(), "T", many);
  ASSERT_FALSE(refused.has_value());
  ASSERT_NE(refused.error().as<MarketplaceError::InvalidInput>(), nullptr);
  EXPECT_EQ(refused.error().as<MarketplaceError::InvalidInput>()->message,
            "promotion_ids: max 100 per request, got 101");
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(PromotionsFetch, ProductsByParticipationAndUnreadableAnswers) {
  const auto in_action = get_promotion_nomenclatures(adapter(), "T", 123, true);
  ASSERT_TRUE(in_action.has_value()) << debug_form(in_action.error());
  EXPECT_EQ(in_action->size(), 1u);
  EXPECT_TRUE(get_promotion_nomenclatures(adapter(), "T", 123, false).value().empty());

  // An answer without promotions is a period without any; one that is not the list is not asked
  // again, one cut short is.
  answer("GET", "calendar", "/api/v1/calendar/promotions",
         {ok(R"({"data":{}})"), ok(R"({"data":{"promotions":{}}})"), on_every_try(ok(R"({"data":{"promo)"))});
  EXPECT_TRUE(get_calendar_promotions(adapter(), "T", "a", "b").value().empty());
  const auto not_the_list = get_calendar_promotions(adapter(), "T", "a", "b");
  ASSERT_FALSE(not_the_list.has_value());
  EXPECT_NE(not_the_list.error().as<MarketplaceError::NotTheRecord>(), nullptr) << debug_form(not_the_list.error());
  const auto bad = get_calendar_promotions(adapter(), "T", "a", "b");
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().as<MarketplaceError::Parse>(), nullptr) << debug_form(bad.error());
}

}  // namespace
}  // namespace quillon::market::testing
