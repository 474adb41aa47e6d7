/*
 * Checks how the adapter sets up one HTTP client per host role, and how the token check behaves on
 * top of it. The adapter tests build it under a controlled environment variable and read back the
 * settings of its clients, without sending a request. The seller information tests go further:
 * they script the fake server's answers first, then run the call, and compare its outcome with the
 * requests the fake recorded and the pauses between tries. A script must therefore be in place
 * before the call it is meant for.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/wb/seller_info_fetch.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/market/market_test_support.h"

namespace quillon::market::testing {
namespace {

TEST(WildberriesAdapter, OneClientPerRoleAtTheHostTable) {
  // Unsets the variable for this test, so that an override inherited from the environment cannot
  // replace the table's hosts.
  const quillon::testing::ScopedEnv no_override{wb_base_url_variable, nullptr};
  auto config = default_config();
  // A base that must not show up in any client: each takes the address of its own role instead.
  config.base_url = "https://anywhere.example";
  const auto adapter = new_wildberries_adapter(config);
  ASSERT_TRUE(adapter.has_value()) << debug_form(adapter.error());
  const std::pair<HostRole, const char*> expected[] = {
      {HostRole::analytics, "https://seller-analytics-api.wildberries.ru"},
      {HostRole::statistics, "https://statistics-api.wildberries.ru"},
      {HostRole::finance, "https://finance-api.wildberries.ru"},
      {HostRole::common, "https://common-api.wildberries.ru"},
      {HostRole::documents, "https://documents-api.wildberries.ru"},
      {HostRole::advert, "https://advert-api.wildberries.ru"},
      {HostRole::calendar, "https://dp-calendar-api.wildberries.ru"},
      {HostRole::supplies, "https://supplies-api.wildberries.ru"},
      {HostRole::prices, "https://discounts-prices-api.wildberries.ru"},
      {HostRole::feedbacks, "https://feedbacks-api.wildberries.ru"},
  };
  // ASSERT, not EXPECT, because the loop below indexes expected by the size of all_host_roles and
  // would read past its end if a role were added there only.
  ASSERT_EQ(std::size(expected), all_host_roles.size());
  for (std::size_t i = 0; i < all_host_roles.size(); ++i) {
    // The order of the roles is checked too, not just their presence.
    EXPECT_EQ(all_host_roles[i], expected[i].first);
    const ClientConfig& client = adapter->client(expected[i].first).config();
    EXPECT_EQ(client.base_url, expected[i].second);
    EXPECT_EQ(client.user_agent, "Quillon/1.0");
    // Three retries after the first try, which is why the failing requests further down are
    // counted as four.
    EXPECT_EQ(client.max_retries, 3u);
    EXPECT_NE(adapter->client(expected[i].first).rate_limiter(), nullptr);
  }
}

TEST(WildberriesAdapter, OverrideMovesEveryRoleUnderOneBase) {
  struct Case {
    const char* base;
    const char* finance;
  } cases[] = {
      {"http://127.0.0.1:18080", "http://127.0.0.1:18080/finance"},
      {"http://localhost:18080/", "http://localhost:18080/finance"},
      {"http://[::1]:18080", "http://[::1]:18080/finance"},
      {"https://wb.example", "https://wb.example/finance"},
  };
  for (const Case& c : cases) {
    // Lives for one round of the loop, so the adapter has to be built inside it to see this base.
    const quillon::testing::ScopedEnv override_base{wb_base_url_variable, c.base};
    const auto adapter = new_wildberries_adapter(default_config());
    ASSERT_TRUE(adapter.has_value()) << c.base << ": " << debug_form(adapter.error());
    EXPECT_EQ(adapter->client(HostRole::finance).config().base_url, c.finance);
  }
}

TEST(WildberriesAdapter, PlainHttpToAnotherMachineIsRefused) {
  for (const char* base : {"http://example.com", "http://127.0.0.2:80", "ftp://127.0.0.1"}) {
    const quillon::testing::ScopedEnv override_base{wb_base_url_variable, base};
    const auto adapter = new_wildberries_adapter(default_config());
    ASSERT_FALSE(adapter.has_value()) << base;
    // as<>() gives a pointer that is null for another kind of error, so this checks the kind and
    // not the text.
    EXPECT_NE(adapter.error().as<MarketplaceError::HttpClientBuildError>(), nullptr);
  }
}

TEST(DefaultHeaders, TokenAsGivenAndJsonContentType) {
  EXPECT_EQ(default_headers(""), (HeaderMap{{"Authorization", ""}, {"Content-Type", "application/json"}}));
  // The token goes in bare, without a scheme word such as Bearer before it.
  EXPECT_EQ(default_headers("T").at("Authorization"), "T");
}

class SellerInfo : public MarketTest {
 protected:
  // value() throws if the adapter cannot be built, so a broken setup ends the test there.
  WildberriesAdapter adapter() { return new_wildberries_adapter(default_config()).value(); }

  // Takes the JSON array of answers and wraps it into a script for the one endpoint these tests
  // use.
  void answer_with(const std::string& answers) {
    script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":)" + answers + "}");
  }
};

TEST_F(SellerInfo, TokenCheckSendsTheTokenAsGiven) {
  // The unknown key and the whitespace after the closing brace must both be tolerated.
  answer_with(R"([{"body":"{\"name\":\"ИП Тест\",\"sid\":\"s\",\"tradeMark\":\"TM\",\"extra\":1}\n\t "}])");
  const auto valid = validate_token(adapter(), "T");
  ASSERT_TRUE(valid.has_value()) << debug_form(valid.error());
  EXPECT_TRUE(*valid);
  const auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The leading /common is the role's segment: all roles share the fake's single base address.
  EXPECT_EQ(requests[0].target, "/common/api/v1/seller-info");
  EXPECT_EQ(requests[0].header("Authorization"), "T");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Quillon/1.0");
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(SellerInfo, AnswerThatIsNoSellerInformationFails) {
  // A name of the wrong type is still well-formed JSON, so asking again would not help. Its column
  // 9 is the position of the 1 in {"name":1. An answer without a body and one with text after the
  // object are no JSON, and each needs repeat 4 to cover every try.
  const struct {
    const char* answers;
    const char* message;
    std::size_t requests;  // a well-formed answer is asked once, one that is no JSON on every try
  } cases[] = {
      {R"([{"body":"{\"name\":1}"}])",
       "Ошибка парсинга данных: name: ожидался текст (invalid type: integer `1`, expected a string at line 1 column 9)",
       1},
      {R"([{"status":204,"repeat":4}])", "Ошибка парсинга данных: EOF while parsing a value", 4},
      {R"([{"body":"{\"name\":\"n\",\"sid\":\"s\",\"tradeMark\":\"\"} x","repeat":4}])",
       "Ошибка парсинга данных: trailing characters", 4},
  };
  for (const auto& c : cases) {
    fake().reset();
    answer_with(c.answers);
    const auto valid = validate_token(adapter(), "T");
    ASSERT_FALSE(valid.has_value()) << c.answers;
    // rfind from position 0 equals 0 only if the text starts with the message, so whatever follows
    // the expected prefix is left open.
    EXPECT_EQ(display_text(valid.error()).rfind(c.message, 0), 0u) << display_text(valid.error());
    EXPECT_EQ(fake().requests().size(), c.requests) << c.answers;
  }
  // Every key of the answer may be left out.
  fake().reset();
  answer_with(R"([{"body":"{\"sid\":\"s\"}"}])");
  const auto sid_only = validate_token(adapter(), "T");
  ASSERT_TRUE(sid_only.has_value()) << debug_form(sid_only.error());
  EXPECT_TRUE(*sid_only);
}

TEST_F(SellerInfo, RefusedTokenIsAFailureNotFalse) {
  answer_with(R"([{"status":401,"fixture":"errors/401.json"}])");
  const auto valid = validate_token(adapter(), "T");
  ASSERT_FALSE(valid.has_value());
  EXPECT_EQ(valid.error().as<MarketplaceError::Http>()->status, 401);
  EXPECT_TRUE(is_token_refused(valid.error()));
  // A 401 is final: the same token would be refused again, so there is no retry.
  EXPECT_EQ(fake().requests().size(), 1u);
}

TEST_F(SellerInfo, ServerErrorsAreRetried) {
  answer_with(R"([{"status":500,"repeat":4}])");
  const auto valid = validate_token(adapter(), "T");
  ASSERT_FALSE(valid.has_value());
  EXPECT_EQ(valid.error().as<MarketplaceError::Http>()->status, 500);
  EXPECT_EQ(fake().requests().size(), 4u);
  // Four tries have three pauses between them, each a second longer than the one before.
  EXPECT_EQ(pauses(), (Pauses{1s, 2s, 3s}));
}

TEST_F(SellerInfo, BodyThatBreaksOffOnEveryTryIsAClientError) {
  // The whole body would be a valid answer, so only the break after 10 bytes can make the call
  // fail.
  answer_with(R"([{"body":"{\"name\":\"ИП\",\"sid\":\"s\",\"tradeMark\":\"TM\",\"padding\":\"0123456789012345678901234567890123456789\"}","truncate_after":10,"repeat":4}])");
  const auto info = fetch_seller_info(adapter(), "T");
  ASSERT_FALSE(info.has_value());
  // A broken transfer is reported with the same kind of error as a refused base address, not as a
  // parsing failure.
  EXPECT_NE(info.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(info.error());
  EXPECT_EQ(fake().requests().size(), 4u);
  EXPECT_EQ(pauses(), (Pauses{1s, 2s, 3s}));
}

// validate_token_entry only prepares the check; the request goes out when the returned callable is
// invoked. No answer is scripted here, so the fake's own one is used.
TEST_F(SellerInfo, EntrySendsNothingUntilRun) {
  const WildberriesAdapter client = adapter();
  auto check = validate_token_entry(client, "T");
  EXPECT_TRUE(fake().requests().empty());
  const auto valid = check();
  ASSERT_TRUE(valid.has_value()) << debug_form(valid.error());
  EXPECT_TRUE(*valid);
  EXPECT_EQ(fake().requests().size(), 1u);
}

}  // namespace
}  // namespace quillon::market::testing
