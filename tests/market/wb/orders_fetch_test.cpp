/*
 * Checks the orders request against a fake server: its query, the orders read from the answer and
 * the lines printed on the way. Answers are queued per test and used in order. The tests tell
 * apart an empty list, an empty body, an unreadable body and a refused request, since each leaves
 * a different result or a different trace in the output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "market/wb/orders_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

// The one-digit month and day show that the query pads them with zeros: dateFrom=2025-01-09.
constexpr time::CalendarDay january_9{std::chrono::year{2025} / 1 / 9};

class OrdersFetch : public FetchTest {
 protected:
  void answer_orders(std::vector<fakes::FakeAnswer> answers) {
    answer("GET", "statistics", "/api/v1/supplier/orders", std::move(answers));
  }
};

TEST_F(OrdersFetch, EmptyListAndItsTwoLines) {
  answer_orders({ok("[]")});
  const auto orders = fetch_orders_v1(adapter(), "T", january_9, 0);
  ASSERT_TRUE(orders.has_value()) << debug_form(orders.error());
  EXPECT_TRUE(orders->empty());
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].target, "/statistics/api/v1/supplier/orders?dateFrom=2025-01-09&flag=0");
  EXPECT_EQ(sent[0].header("Authorization"), "T");
  EXPECT_EQ(out_lines(), (std::vector<std::string>{"📦 [orders v1] Запрос: dateFrom=2025-01-09 (flag=0)",
                                                   "📦 [orders v1] Получено 0 заказов (flag=0, from 2025-01-09)"}));
}

// No content is a success with no orders, but it skips the line with the count that an empty list
// prints. The two calls take one answer each, so two request lines are all the output.
TEST_F(OrdersFetch, EmptyBodyOr204IsNoOrdersWithoutALine) {
  answer_orders({ok(""), reply(204)});
  for (int i = 0; i < 2; ++i) {
    const auto orders = fetch_orders_v1(adapter(), "T", january_9, 1);
    ASSERT_TRUE(orders.has_value()) << debug_form(orders.error());
    EXPECT_TRUE(orders->empty());
  }
  EXPECT_EQ(out_lines(), std::vector<std::string>(2, "📦 [orders v1] Запрос: dateFrom=2025-01-09 (flag=1)"));
}

TEST_F(OrdersFetch, OrdersInAnswerOrder) {
  answer_orders({ok(R"([{"nmId":1,"srid":"a"},{"nmId":2,"isCancel":true}])")});
  const auto orders = fetch_orders_v1(adapter(), "T", january_9, 1);
  ASSERT_TRUE(orders.has_value()) << debug_form(orders.error());
  ASSERT_EQ(orders->size(), 2u);
  EXPECT_EQ((*orders)[0].srid, "a");
  EXPECT_EQ((*orders)[1].nmId, 2);
  EXPECT_EQ(out_lines().back(), "📦 [orders v1] Получено 2 заказа (flag=1, from 2025-01-09)");
}

// The 400 letters take two bytes each in UTF-8. Quoting 300 characters means 600 bytes; a cut
// counted in bytes could end inside a letter when the limit is odd.
TEST_F(OrdersFetch, BodyThatIsNotJsonIsQuotedOnACharacterBoundary) {
  const std::string body = repeat_text("д", 400);
  answer_orders({on_every_try(ok(body))});
  const auto orders = fetch_orders_v1(adapter(), "T", january_9, 0);
  ASSERT_FALSE(orders.has_value());
  ASSERT_NE(orders.error().as<MarketplaceError::Parse>(), nullptr);
  const std::string line = out_lines().back();
  EXPECT_TRUE(line.starts_with("⚠️ [orders v1] Ошибка парсинга: ")) << line;
  EXPECT_TRUE(line.ends_with(". Первые 300 символов: " + repeat_text("д", 300))) << line;
}

// The body of a 401 is not part of the displayed text, and the one line printed is that of the
// request.
TEST_F(OrdersFetch, RefusedRequestIsPassedOn) {
  answer_orders({reply(401, "no")});
  const auto orders = fetch_orders_v1(adapter(), "T", january_9, 0);
  ASSERT_FALSE(orders.has_value());
  EXPECT_EQ(display_text(orders.error()), "Ошибка HTTP 401");
  EXPECT_EQ(out_lines().size(), 1u);
}

}  // namespace
}  // namespace quillon::market::testing
