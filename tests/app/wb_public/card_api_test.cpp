// The public card client against the fake marketplace: the request's exact form, its three tries
// with their waits, and the strict reading of the answer.

#include "app/wb_public/card_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "market/wb/hosts.h"
#include "tests/app/wb_public/wb_public_test_support.h"

namespace quillon::wb_public::test {
namespace {

using Pauses = std::vector<std::int64_t>;

constexpr std::int64_t moscow_east = -1298976;
const std::vector<std::int64_t> three_ids = {1, 22, 333};

// Works on whole strings, so it can repeat a letter of several bytes, which the count-and-char
// constructor of std::string cannot.
std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class CardApi : public WbPublicTest {
 protected:
  // The outcome of one fetch, with the requests and pauses it took.
  struct Fetched {
    std::expected<PublicCardResponse, CardApiError> answer;
    std::size_t requests;
    Pauses pauses;
  };
  // Counts only this fetch's requests and pauses.
  Fetched fetch(const std::vector<std::int64_t>& ids = three_ids) {
    // The clock and the fake keep their records across the fetches of a test, so the counts from
    // before are needed to single out this fetch.
    const std::size_t pauses_before = clock().pauses().size();
    const std::size_t requests_before = card_requests().size();
    auto client = build_card_client();
    EXPECT_TRUE(client) << client.error();
    auto answer = fetch_public_cards(*client, ids, moscow_east);
    Pauses pauses = pauses_ms();
    // Drops the pauses of earlier fetches. In a loop whose first fetch paused twice, the second
    // starts with 2 on record and ends with 4; erasing the first 2 leaves its own {1000, 2000}.
    pauses.erase(pauses.begin(), pauses.begin() + static_cast<std::ptrdiff_t>(pauses_before));
    const std::size_t requests = card_requests().size() - requests_before;
    return {std::move(answer), requests, pauses};
  }
};

TEST(JoinNmIds, JoinsDecimalIdsWithSemicolons) {
  EXPECT_EQ(join_nm_ids(std::vector<std::int64_t>{1, 22, 333}), "1;22;333");
  EXPECT_EQ(join_nm_ids(std::vector<std::int64_t>{7}), "7");
  // An empty list gives empty text rather than an error.
  EXPECT_EQ(join_nm_ids(std::vector<std::int64_t>{}), "");
}

TEST_F(CardApi, SendsOneGetOfTheFixedQueryAsADesktopBrowserWithoutCredentials) {
  const auto fetched = fetch();
  ASSERT_TRUE(fetched.answer) << fetched.answer.error().text();
  const auto requests = card_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The target is compared as raw text, so the semicolons between the ids must arrive as they are
  // and not percent-encoded.
  EXPECT_EQ(requests[0].target,
            "/public/cards/v4/detail?appType=1&curr=rub&dest=-1298976&hide_dtype=13&spp=30&ab_testing=false&lang=ru"
            "&nm=1;22;333");
  EXPECT_EQ(requests[0].header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/130.0.0.0");
  EXPECT_FALSE(requests[0].header("Authorization"));
  EXPECT_FALSE(requests[0].header("Cookie"));
  ASSERT_EQ(fetched.answer->products.size(), 2u);
  // The fixture answers with products other than the ids asked for. The client passes on what the
  // answer holds and does not match it against the request.
  EXPECT_EQ(fetched.answer->products[0].id, 1001);
  EXPECT_EQ(fetched.answer->products[0].sizes[0].stocks[1].priority, 15000u);
  EXPECT_TRUE(fetched.pauses.empty());
}

TEST_F(CardApi, RepeatsServerErrorsAnd429TwiceButNoOtherClientError) {
  struct Case {
    std::uint32_t status;
    std::string body;
    std::size_t requests;
    Pauses pauses;
    std::string error;
  };
  // This letter takes two bytes in UTF-8, so the body is 2000 bytes long. The error keeps 200
  // letters, which are 400 bytes: the cut counts characters and cannot split one.
  const std::string long_body = repeated("ж", 1000);
  const std::vector<Case> cases = {
      {503, "busy", 3, {1000, 2000}, "HTTP status 503: busy"},
      {429, "slow down", 3, {1000, 2000}, "HTTP status 429: slow down"},
      {400, "bad", 1, {}, "HTTP status 400: bad"},
      {403, "no", 1, {}, "HTTP status 403: no"},
      {404, "gone", 1, {}, "HTTP status 404: gone"},
      {500, long_body, 3, {1000, 2000}, "HTTP status 500: " + repeated("ж", 200)},
  };
  for (const Case& c : cases) {
    fake_->reset();  // a refusal leaves its repeats unused
    // Three answers cover the most tries a fetch may make. A fourth try would reach the route's
    // fixture and succeed, and the ASSERT_FALSE below would catch it.
    answer_cards(c.status, c.body, 3);
    const auto fetched = fetch();
    ASSERT_FALSE(fetched.answer) << c.status;
    EXPECT_EQ(fetched.answer.error().text(), c.error) << c.status;
    EXPECT_EQ(fetched.requests, c.requests) << c.status;
    EXPECT_EQ(fetched.pauses, c.pauses) << c.status;
  }
}

TEST_F(CardApi, ASuccessAfterAFailureIsTheAnswer) {
  answer_cards(500, "boom");  // then the route's fixture
  const auto retried = fetch();
  ASSERT_TRUE(retried.answer) << retried.answer.error().text();
  EXPECT_EQ(retried.answer->products.size(), 2u);
  EXPECT_EQ(retried.requests, 2u);
  EXPECT_EQ(retried.pauses, Pauses{1000});

  // A missing product list reads as an empty one. It is neither a parse error nor a reason to try
  // again.
  answer_cards(200, "{}");
  const auto empty = fetch();
  ASSERT_TRUE(empty.answer);
  EXPECT_TRUE(empty.answer->products.empty());
  EXPECT_EQ(empty.requests, 1u);
}

TEST_F(CardApi, AnAnswerThatDoesNotReadIsAParseErrorTriedThreeTimes) {
  // In turn: a product without its id, a stock without its warehouse, null for a number, a
  // fraction, a negative quantity, 4294967296 (one above the largest 32-bit unsigned value), an id
  // given twice, and text after the end of the JSON.
  const std::vector<std::string> bodies = {
      R"({"products":[{"time1":1}]})",
      R"({"products":[{"id":1,"sizes":[{"stocks":[{"qty":1}]}]}]})",
      R"({"products":[{"id":1,"time1":null}]})",
      R"({"products":[{"id":1,"time1":1.5}]})",
      R"({"products":[{"id":1,"sizes":[{"stocks":[{"wh":1,"qty":-1}]}]}]})",
      R"({"products":[{"id":1,"sizes":[{"stocks":[{"wh":1,"qty":4294967296}]}]}]})",
      R"({"products":[{"id":1,"id":"2"}]})",
      R"({} x)",
  };
  // No reset is needed between bodies, because a parse error is retried and each fetch uses up its
  // three answers. Status 200 does not end the tries; the body must read as well.
  for (const std::string& body : bodies) {
    answer_cards(200, body, 3);
    const auto fetched = fetch();
    ASSERT_FALSE(fetched.answer) << body;
    const std::string text = fetched.answer.error().text();
    EXPECT_TRUE(text.starts_with("JSON parse error: ")) << body << ": " << text;
    EXPECT_EQ(fetched.requests, 3u) << body;
    EXPECT_EQ(fetched.pauses, (Pauses{1000, 2000})) << body;
  }
}

TEST_F(CardApi, ReadsTheWidestPriorityAndSkipsUnknownKeysWithNestedValues) {
  // The priority is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold exactly.
  // The keys meta, colors and extra are unknown and hold nested arrays, objects and a null, which
  // the reader must step over whole.
  answer_cards(200,
               R"({"meta":{"a":[1,{"b":null}]},"products":[{"id":5,"colors":[{"x":1}],"sizes":[{"stocks":[)"
               R"({"wh":9,"priority":18446744073709551615,"extra":{"y":[]}}]}]}]})");
  const auto fetched = fetch();
  ASSERT_TRUE(fetched.answer) << fetched.answer.error().text();
  EXPECT_EQ(fetched.answer->products.at(0).sizes.at(0).stocks.at(0).priority, 18446744073709551615u);
  EXPECT_EQ(fetched.requests, 1u);
}

TEST_F(CardApi, TheFakeRefusesAnyOtherFormOfTheRequest) {
  // With 101 ids the list is one longer than the refresh's largest chunk. The client neither
  // splits nor checks the list, so the refusal comes from the fake, as a 400 that is not retried.
  const auto fetched = fetch(std::vector<std::int64_t>(101, 1));
  ASSERT_FALSE(fetched.answer);
  EXPECT_EQ(fetched.answer.error().text(), "HTTP status 400: bad card request");
}

TEST_F(CardApi, AnAddressOtherThanHttpsOrLoopbackIsABuildError) {
  // The override lasts until the end of the test. The address is refused while the client is being
  // built, before a request could go out.
  quillon::testing::ScopedEnv elsewhere{market::wb_public_base_url_variable, "http://example.com"};
  EXPECT_FALSE(build_card_client());
}

}  // namespace
}  // namespace quillon::wb_public::test
