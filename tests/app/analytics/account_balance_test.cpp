// The account balance against the fake finance host: the token as it is stored, the strict reader
// of the answer, a 429 waited out once, the published limit kept without asking (answered with the
// last balance of the same token, else after waiting for the room), one request shared by loads
// that ask together, cut error bodies, a missing token and the 15-second limit. A fake clock paces
// the endpoint's bucket.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/analytics/account_balance.h"
#include "app/analytics/balance_requests.h"
#include "core/console.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::analytics {
namespace {

constexpr char wb_connection[] =
    R"("wildberries":{"token":"T","last_validated":null,"active":false,"additional_params":{}})";

class AccountBalanceTest : public ::testing::Test {
 protected:
  AccountBalanceTest() : override_base(market::wb_base_url_variable, fake->base_url().c_str()) {
    write_profile(std::string(R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{)") + wb_connection +
                  R"(}}],"spreadsheet_id":null})");
  }

  void write_profile(const std::string& text) { std::ofstream(profile(), std::ios::binary) << text; }
  std::string profile() const { return (folder.path() / "user_profile.json").string(); }
  // Answers the next balance request with `status` and `body`.
  void answer_once(int status, const std::string& body, std::uint64_t delay_ms = 0) {
    fakes::FakeScript script{.method = "GET", .role = "finance", .path = "/api/v1/account/balance", .query = {},
                             .answers = {}};
    script.answers.push_back({.status = static_cast<std::uint32_t>(status), .body = body, .delay_ms = delay_ms});
    ASSERT_TRUE(fake->script(script).has_value());
  }
  // A minute on: the endpoint's bucket has room again.
  void next_minute() { clock.advance(std::chrono::minutes{1}); }
  // The command's answer: the written result, or the error text.
  std::string balance() {
    const auto result = account_balance_for_profile(profile(), wait);
    return result ? serialize_account_balance_response(*result) : "error: " + result.error();
  }
  // The balance requests of the path, in the fake's log.
  std::size_t balance_requests_sent() const {
    std::size_t sent = 0;
    for (const auto& request : fake->requests()) sent += request.target.ends_with("/api/v1/account/balance") ? 1 : 0;
    return sent;
  }

  time::FakeClock clock{time::UtcInstant{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}}};
  time::ScopedClock clock_in_use{clock};
  testing::TempFolder folder;
  std::unique_ptr<fakes::FakeWb> fake = fakes::FakeWb::start({.token = "T"}).value();
  testing::ScopedEnv override_base;
  std::mutex waits_mutex;
  std::vector<std::int64_t> waits;  // the seconds each wait for the limit's room announced
  time::CancelFlag stop;
  const BalanceWait wait{.waiting =
                             [this](std::int64_t seconds) {
                               const std::lock_guard lock(waits_mutex);
                               waits.push_back(seconds);
                             },
                         .stop = stop};
};

TEST_F(AccountBalanceTest, AnswersAreReadStrictly) {
  struct Case {
    int status;
    std::string body;
    std::string answer;  // the whole answer, or its beginning when `prefix`
    bool prefix = false;
  };
  const Case cases[] = {
      {200, R"({"currency":"RUB","current":1500.5,"forwithdraw":1200})",
       R"({"currency":"RUB","current":1500.5,"for_withdraw":1200.0})"},
      {200, R"({"currency":"RUB","current":1500.5,"for_withdraw":1200,"extra":[1]})",
       R"({"currency":"RUB","current":1500.5,"for_withdraw":1200.0})"},
      // An answer without the balance, or without what can be withdrawn, leaves it not known, not 0.
      {200, "{}", R"({"currency":"","current":null,"for_withdraw":null})"},
      {200, R"({"currency":"RUB","for_withdraw":5})", R"({"currency":"RUB","current":null,"for_withdraw":5.0})"},
      {200, R"({"current":0})", R"({"currency":"","current":0.0,"for_withdraw":null})"},
      {200, R"({"current":0,"for_withdraw":-0})", R"({"currency":"","current":0.0,"for_withdraw":0.0})"},
      {200, R"({"for_withdraw":1,"forwithdraw":2})",
       R"(error: Ошибка разбора ответа: duplicate field `for_withdraw` | body: {"for_withdraw":1,"forwithdraw":2})"},
      // A key given twice holds its later value.
      {200, R"({"for_withdraw":1,"for_withdraw":2})", R"({"currency":"","current":null,"for_withdraw":2.0})"},
      {200, R"({"current":"5"})", "error: Ошибка разбора ответа: invalid type: ", true},
  };
  for (const Case& c : cases) {
    fake->reset();
    next_minute();
    answer_once(c.status, c.body);
    const std::string answer = balance();
    if (c.prefix) {
      EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
    } else {
      EXPECT_EQ(answer, c.answer) << c.body;
    }
    const auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u) << c.body;
    EXPECT_EQ(requests[0].header("Authorization"), "T");
  }
}

TEST_F(AccountBalanceTest, TheConsoleShowsTheRawAndTheParsedAnswer) {
  answer_once(200, R"({"currency":"RUB","current":1500.5,"for_withdraw":1200})");
  const console::Capture capture;
  balance();
  EXPECT_EQ(capture.lines(console::Stream::err),
            (std::vector<std::string>{R"([Balance] Raw API response: {"currency":"RUB","current":1500.5,"for_withdraw":1200})",
                                      "[Balance] Parsed: current=1500.5, for_withdraw=1200"}));
}

// "x" and `letters` two-byte letters: every even byte count cuts inside a letter.
std::string odd_cyrillic(int letters) {
  std::string body = "x";
  for (int i = 0; i < letters; ++i) body += "я";
  return body;
}

TEST_F(AccountBalanceTest, QuotedBodiesAreCutBeforeASplitLetter) {
  const std::string long_body = odd_cyrillic(250);  // 501 bytes
  answer_once(401, long_body);
  EXPECT_EQ(balance(), "error: Ошибка API (401 Unauthorized): " + long_body.substr(0, 199));

  next_minute();
  const std::string not_json = odd_cyrillic(200);  // 401 bytes
  answer_once(200, not_json);
  const std::string answer = balance();
  EXPECT_TRUE(answer.starts_with("error: Ошибка разбора ответа: ")) << answer;
  EXPECT_TRUE(answer.ends_with(" | body: " + not_json.substr(0, 299))) << answer;
}

// The marketplace counts a refused request against the seller: the second call of the minute is
// not sent and is answered with the balance fetched first, with its time; a minute after the answer
// the next one asks.
TEST_F(AccountBalanceTest, TheSecondCallOfTheMinuteIsAnsweredWithoutAsking) {
  const std::string balance_now = R"({"currency":"RUB","current":10196.21,"for_withdraw":6395.8)";
  EXPECT_EQ(balance(), balance_now + "}");
  clock.advance(std::chrono::seconds{59});
  EXPECT_EQ(balance(), balance_now + R"(,"fetched_at":"2025-03-01T00:00:00Z"})");
  EXPECT_EQ(fake->requests().size(), 1u);
  clock.advance(std::chrono::seconds{1});
  EXPECT_EQ(balance(), balance_now + "}");
  EXPECT_EQ(fake->requests().size(), 2u);
}

// The marketplace counts the token's requests whoever sent them: with no figure to show, its
// refusal is waited out once, for the seconds it names (the bucket's minute when it names none), if
// that is within the minute; a second refusal gives the fixed text whatever the body says.
TEST_F(AccountBalanceTest, ARefusalWithoutAFigureIsWaitedOutOnce) {
  const std::string refused = "error: Лимит запросов (1 в минуту). Попробуйте позже.";
  const fakes::FakeAnswer too_many{.status = 429, .body = R"({"detail":"something else"})"};
  const auto naming = [&](const char* header, const char* seconds) {
    fakes::FakeAnswer answer = too_many;
    answer.headers[header] = seconds;
    return answer;
  };
  struct Case {
    std::vector<fakes::FakeAnswer> answers;  // then the fake's own route
    std::string answer;
    std::vector<std::int64_t> waits;
    std::size_t requests;
  };
  const Case cases[] = {
      {{too_many, too_many}, refused, {60}, 2},
      {{naming("Retry-After", "25"), too_many}, refused, {25}, 2},
      {{naming("X-Ratelimit-Retry", "soon"), too_many}, refused, {60}, 2},
      {{naming("X-Ratelimit-Retry", "120")}, refused, {}, 1},
      // Last: the figure it fetches answers every later refusal.
      {{naming("X-Ratelimit-Retry", "40")}, R"({"currency":"RUB","current":10196.21,"for_withdraw":6395.8})", {40}, 2},
  };
  for (const Case& c : cases) {
    fake->reset();
    clock.advance(std::chrono::minutes{3});
    waits.clear();
    ASSERT_TRUE(fake->script({.method = "GET", .role = "finance", .path = "/api/v1/account/balance", .query = {},
                              .answers = c.answers})
                    .has_value());
    EXPECT_EQ(balance(), c.answer) << c.requests;
    EXPECT_EQ(waits, c.waits) << c.answer;
    EXPECT_EQ(fake->requests().size(), c.requests) << c.answer;
  }
}

// A restart within the minute: the new process's bucket has room, the marketplace's count has not.
TEST_F(AccountBalanceTest, AfterARestartWithinTheMinuteTheLoadWaitsForTheMarketplace) {
  ASSERT_TRUE(httplib::Client(fake->base_url()).Get("/finance/api/v1/account/balance", {{"Authorization", "T"}}));
  clock.advance(std::chrono::seconds{20});
  EXPECT_EQ(balance(), R"({"currency":"RUB","current":10196.21,"for_withdraw":6395.8})");
  EXPECT_EQ(waits, (std::vector<std::int64_t>{40}));
  std::vector<int> statuses;
  for (const auto& request : fake->requests()) statuses.push_back(request.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 429, 200}));
}

// A 429 of the marketplace is answered like the bucket's refusal, and a remembered balance belongs
// to the token that fetched it: after a token change the load waits for the minute's room, says how
// long, and asks then.
TEST_F(AccountBalanceTest, ARememberedBalanceAnswersOnlyItsOwnToken) {
  answer_once(200, R"({"currency":"RUB","current":-15000,"for_withdraw":0})");
  EXPECT_EQ(balance(), R"({"currency":"RUB","current":-15000.0,"for_withdraw":0.0})");
  next_minute();
  answer_once(429, "{}");
  EXPECT_EQ(balance(), R"({"currency":"RUB","current":-15000.0,"for_withdraw":0.0,"fetched_at":"2025-03-01T00:00:00Z"})");
  write_profile(std::string(R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"U",)") +
                R"("last_validated":null,"active":false,"additional_params":{}}}}],"spreadsheet_id":null})");
  clock.advance(std::chrono::milliseconds{20'500});
  EXPECT_EQ(balance(), "error: Ошибка API (401 Unauthorized)") << "the fake knows only T";
  EXPECT_EQ(waits, (std::vector<std::int64_t>{40}));
  EXPECT_EQ(clock.pauses(), (std::vector<std::chrono::nanoseconds>{std::chrono::milliseconds{39'500}}));
  EXPECT_EQ(fake->requests().size(), 3u);
}

// Without a remembered balance a load waits for the room; a stop ends the wait with the limit's
// text and sends nothing.
TEST_F(AccountBalanceTest, TheStopEndsTheWaitForTheRoom) {
  answer_once(500, "down");
  EXPECT_EQ(balance(), "error: Ошибка API (500 Internal Server Error)");
  stop.set();
  EXPECT_EQ(balance(), "error: Лимит запросов (1 в минуту). Попробуйте позже.");
  EXPECT_EQ(waits, (std::vector<std::int64_t>{60}));
  EXPECT_EQ(fake->requests().size(), 1u);
}

// Two loads at once (the top bar at start and a token change): the second waits for the first's
// answer, held by the fake until the second is seen waiting; one request, one figure for both.
TEST_F(AccountBalanceTest, TwoLoadsAtOnceShareOneRequest) {
  ASSERT_TRUE(fake->script_json(R"({"method":"GET","role":"finance","path":"/api/v1/account/balance","answers":[)"
                                R"({"body":"{\"currency\":\"RUB\",\"current\":7,\"for_withdraw\":5}",)"
                                R"("held_until":"/release"}]})")
                  .has_value());
  std::latch both{2};
  std::string first;
  std::string second;
  std::thread first_load([&] {
    both.arrive_and_wait();
    first = balance();
  });
  std::thread second_load([&] {
    both.arrive_and_wait();
    second = balance();
  });
  const std::string asker = balance_asker(profile(), "T");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
  while (balance_requests().sharing(asker) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(balance_requests().sharing(asker), 1u);
  httplib::Client(fake->base_url()).Get("/finance/release");
  first_load.join();
  second_load.join();
  EXPECT_EQ(first, R"({"currency":"RUB","current":7.0,"for_withdraw":5.0})");
  EXPECT_EQ(second, first);
  EXPECT_EQ(balance_requests_sent(), 1u);
  EXPECT_TRUE(waits.empty());
}

TEST_F(AccountBalanceTest, WithoutATokenNothingIsSent) {
  const std::string cases[] = {
      R"({"sellers":[],"spreadsheet_id":null})",
      R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{}},{"id":"seller_b","name":"b","marketplaces":{)" +
          std::string(wb_connection) + R"(}}],"spreadsheet_id":null})",
  };
  for (const std::string& profile_text : cases) {
    write_profile(profile_text);
    EXPECT_EQ(balance(), "error: Токен Wildberries не найден");
  }
  std::filesystem::remove(profile());
  EXPECT_TRUE(balance().starts_with("error: Ошибка загрузки профиля: ❌ Файл профиля не найден: "));
  EXPECT_TRUE(fake->requests().empty());
}

TEST_F(AccountBalanceTest, NoAnswerWithinFifteenSecondsIsARequestFailure) {
  answer_once(200, "{}", 16'000);
  const auto started = std::chrono::steady_clock::now();
  const std::string answer = balance();
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(answer.starts_with("error: Ошибка запроса баланса: ")) << answer;
  EXPECT_GE(waited, std::chrono::seconds{14});
  EXPECT_LT(waited, std::chrono::seconds{16});
}

}  // namespace
}  // namespace quillon::analytics
