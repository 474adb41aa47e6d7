/*
 * Pins down how the fake Wildberries server answers over HTTP, so that other tests can rely on it.
 * A test arranges scripts, faults or a token revocation, sends real requests through a client that
 * tries once, then checks the answers and the server's request log. Those arrangements and the log
 * live in the fake and carry over from one request to the next, so order matters within a test and
 * a reset clears them. Control is tried both through direct calls and through the `/__fake/`
 * addresses. The last test runs the standalone executable as a child process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "core/json/json.h"
#include "market/http/base_adapter.h"
#include "core/time/calendar_day.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/feedbacks/envelope.h"
#include "market/records/orders_item.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/market/market_test_support.h"
#include "tests/market/records/record_fixtures.h"
#include "tests/support/system_test_support.h"

// POSIX leaves this declaration to the program. It is handed to `posix_spawn` so that the child
// runs with this process's environment.
extern char** environ;

namespace quillon::market::testing {
namespace {

class FakeMarketplace : public MarketTest {
 protected:
  // The client is made for the common role, yet it serves the other roles too, because the tests
  // pass a full URL whose first path segment names the role.
  FakeMarketplace() : raw_(client(HostRole::common, single_attempt())) {}

  // One call must be one request: a retry would use up a second scripted answer and add a second
  // entry to the log, and would hide the refusal under test. With the rate limit off, back-to-back
  // calls are not held up.
  static ClientConfig single_attempt() {
    ClientConfig config = default_config();
    config.max_retries = 0;
    config.rate_limit_enabled = false;
    return config;
  }

  // The fake's answer to `method` on `target` (below the fake's base URL), as it came.
  HttpResponse answer(HttpMethod method, const std::string& target, const HeaderMap& headers = {}) {
    const std::string url = fake().base_url() + target;
    // A POST carries the body `{}` and a GET carries none. Tests that need another body call
    // `raw_` directly.
    auto response = raw_.send_with_retry(method, url, headers, method == HttpMethod::post ? "{}" : std::optional<std::string_view>{});
    if (response) return std::move(*response);
    // The client reports a refusal as an error, so its status and body are put back into a
    // response for the tests to compare. Any other kind of error records a test failure and gives
    // status 0, since a function that returns a value cannot use `ASSERT_NE`.
    const auto* http = response.error().as<MarketplaceError::Http>();
    EXPECT_NE(http, nullptr) << debug_form(response.error());
    return HttpResponse{.status = http ? http->status : std::uint16_t{0}, .headers = {}, .body = http ? http->body : "", .body_error = {}};
  }

  BaseAdapter raw_;
};

// Takes the routes from the same JSON table that describes them, so a route added there is tried
// here without a change to this test.
TEST_F(FakeMarketplace, DefaultRoutesAnswerTheirFixtures) {
  const auto routes =
      json::read<std::vector<fakes::FakeRoute>>(wb_fixture("routes.json"), json::Use::stored_data).value();
  // Keeps the loop below from passing on a table that came back empty or cut short.
  ASSERT_GE(routes.size(), 17u);
  for (const fakes::FakeRoute& route : routes) {
    if (route.check) continue;  // checked routes have tests of their own
    // Each `{name}` part of a path gets a sample id: `/tasks/{task_id}/status` becomes
    // `/tasks/219eaecf-e532-4bd8/status`.
    const std::string path = std::regex_replace(route.path, std::regex{"\\{[^}]*\\}"}, "219eaecf-e532-4bd8");
    const HttpResponse response =
        answer(route.method == "POST" ? HttpMethod::post : HttpMethod::get,
               "/" + route.role + path + (route.query ? "?" + *route.query : ""));
    EXPECT_EQ(response.status, route.status) << route.path;
    EXPECT_EQ(response.body, wb_fixture(route.fixture.value_or(""))) << route.path;
    // A refusal comes back as the client's error, without its headers.
    if (route.status == 200) {
      EXPECT_EQ(response.header("Content-Type"), "application/json") << route.path;
    }
  }
}

TEST_F(FakeMarketplace, ScriptedAnswersComeFirstUntilUsedUp) {
  // With `repeat` at 2 the script serves two requests. The first two calls get 429, and the third
  // falls through to the route's own fixture.
  script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"status":429,"fixture":"errors/429.json","repeat":2}]})");
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 429);
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").body, wb_fixture("errors/429.json"));
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").body, wb_fixture("common/api.v1.seller-info.json"));
}

TEST_F(FakeMarketplace, AHeldAnswerGoesOnceTheRequestItWaitsForCame) {
  // The answer is held until a request for `/api/v1/go` has been logged. `repeat` leaves a second
  // copy for the request at the end of the test.
  script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"body":"held","held_until":"/api/v1/go","repeat":2}]})");
  // Atomic because the main thread sets it while the other thread may be reading it. The two plain
  // variables below are read after `join`, which orders them.
  std::atomic<bool> go_sent{false};
  std::string held_body;
  bool answered_after_go = false;
  // The thread blocks inside its send, so it gets a client of its own while the main thread goes
  // on using `raw_`.
  BaseAdapter other = client(HostRole::common, single_attempt());
  std::thread held([&] {
    const auto response = other.send_with_retry(HttpMethod::get, fake().base_url() + "/common/api/v1/seller-info", {});
    held_body = response ? response->body : display_text(response.error());
    answered_after_go = go_sent.load();
  });
  while (fake().requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds{1});
  // The flag goes up before the request that releases the answer. Set afterwards, it could still
  // be false when the held thread wakes, and the test would fail now and then. The wait above
  // makes sure the held request reached the fake first.
  go_sent = true;
  // No route serves this path, and the 404 does not matter: the arrival of the request is enough
  // to release the held answer.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/go").status, 404);
  held.join();
  EXPECT_EQ(held_body, "held");
  EXPECT_TRUE(answered_after_go);
  // The request came before this one: it goes at once.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").body, "held");
}

TEST_F(FakeMarketplace, AnswerBodiesHeadersAndQueriesAsScripted) {
  // `query` names one pair that the request must contain. It matches wherever the pair stands,
  // here after `take=1`.
  script(R"({"method":"GET","role":"feedbacks","path":"/api/v1/questions/count","query":"isAnswered=true",)"
         R"("answers":[{"status":200,"body_base64":"/wB7Zm9v","headers":{"Retry-After":"5","Content-Type":"text/plain"}}]})");
  // The path matches but the pair does not, so the script is passed over and stays unused for the
  // next request.
  EXPECT_EQ(answer(HttpMethod::get, "/feedbacks/api/v1/questions/count?isAnswered=false&take=1").status, 404);
  const HttpResponse scripted = answer(HttpMethod::get, "/feedbacks/api/v1/questions/count?take=1&isAnswered=true");
  // The explicit length keeps the zero byte. Built from the literal alone, the string would end
  // after its first byte.
  EXPECT_EQ(scripted.body, std::string("\xFF\x00{foo", 6));
  EXPECT_EQ(scripted.header("Retry-After"), "5");
  EXPECT_EQ(scripted.header("Content-Type"), "text/plain");
  // `text()` turns the byte that is not valid UTF-8 into U+FFFD, the three bytes EF BF BD, and
  // keeps the other five, the zero byte among them.
  EXPECT_EQ(scripted.text().value(), "\xEF\xBF\xBD" + std::string("\x00{foo", 5));
}

TEST_F(FakeMarketplace, UnscriptedPathIsNotFound) {
  // Sent through `raw_` because the error's display text is under test, and `answer` would reduce
  // it to a status and a body.
  const auto result = raw_.send_with_retry(HttpMethod::get, fake().base_url() + "/common/api/v1/x?y=1", {});
  ASSERT_FALSE(result.has_value());
  // The message names method, role and path, with the role split off the path and the query `y=1`
  // left out.
  EXPECT_EQ(display_text(result.error()), "Ошибка HTTP 404: fake_wb: no route GET common /api/v1/x");
}

TEST_F(FakeMarketplace, RequestsAreRecordedRawInOrder) {
  // The encoded id stays one segment, so the route with {task_id} answers.
  EXPECT_EQ(answer(HttpMethod::get, "/analytics/api/v1/paid_storage/tasks/a%2Fb/status?x=%20", {{"Authorization", "T"}})
                .status,
            200);
  // The answer is ignored; the call is there to put a POST with a body into the log.
  answer(HttpMethod::post, "/finance/api/finance/v1/sales-reports/detailed");
  const auto requests = fake().requests();
  // Stops the test before the indexing below if a request is missing.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].role, "analytics");
  // `%2F` and `%20` must be logged as sent. A log that decoded them would show an extra path
  // segment and hide encoding mistakes in the fetchers.
  EXPECT_EQ(requests[0].target, "/analytics/api/v1/paid_storage/tasks/a%2Fb/status?x=%20");
  EXPECT_EQ(requests[0].query, "x=%20");
  // Sent as `Authorization` and looked up in lower case: header names match without regard to
  // case.
  EXPECT_EQ(requests[0].header("authorization"), "T");
  EXPECT_EQ(requests[1].role, "finance");
  EXPECT_EQ(requests[1].body, "{}");

  // A reset drops the log and the scripts.
  script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"status":500}]})");
  fake().reset();
  EXPECT_TRUE(fake().requests().empty());
  // A 200 here shows that the unused 500 script went with the reset.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 200);
}

TEST_F(FakeMarketplace, ControlOverHttpMatchesTheInProcessApi) {
  const std::string base = fake().base_url();
  const std::string script_text =
      R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"status":503}]})";
  ASSERT_TRUE(raw_.send_with_retry(HttpMethod::post, base + "/__fake/script", {}, script_text));
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 503);

  const auto log = raw_.send_with_retry(HttpMethod::get, base + "/__fake/requests", {});
  ASSERT_TRUE(log.has_value());
  const auto recorded = json::read<std::vector<fakes::RecordedRequest>>(log->body, json::Use::stored_data);
  ASSERT_TRUE(recorded.has_value()) << recorded.error().text();
  // Three requests have reached the fake by now, yet one is logged: posting the script and reading
  // the log are control requests and leave no entry. Tests can therefore count requests without
  // allowing for their own control traffic.
  ASSERT_EQ(recorded->size(), 1u);
  EXPECT_EQ((*recorded)[0].target, "/common/api/v1/seller-info");

  // A `method` that is a number cannot be read as a script, and the control address answers 400.
  const auto refused = raw_.send_with_retry(HttpMethod::post, base + "/__fake/script", {}, "{\"method\":1}");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().as<MarketplaceError::Http>()->status, 400);

  ASSERT_TRUE(raw_.send_with_retry(HttpMethod::post, base + "/__fake/reset", {}, ""));
  EXPECT_TRUE(fake().requests().empty());
}

// A fake that takes only the token "T", and a client of it that tries once.
struct FakeWithToken {
  // Static because it runs while the struct's members are still being initialised; it depends on
  // the fake passed in and nothing else.
  static BaseAdapter single_try_client(const fakes::FakeWb& fake) {
    ClientConfig config = default_config();
    config.base_url = fake.base_url();
    config.max_retries = 0;
    return create_base_adapter(config).value();
  }

  // Port 0 lets the system pick a free port, so the address has to be asked of the started fake.
  std::unique_ptr<fakes::FakeWb> fake =
      fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}}).value();
  // Must stay declared after `fake`: members are initialised in order of declaration, and this one
  // reads the running fake's address.
  const BaseAdapter adapter = single_try_client(*fake);
};

TEST(FakeMarketplaceToken, OtherAuthorizationIsRefused) {
  const FakeWithToken with_token;
  const auto& fake = with_token.fake;
  const BaseAdapter& adapter = with_token.adapter;
  const std::string url = fake->base_url() + "/common/api/v1/seller-info";
  EXPECT_TRUE(adapter.send_with_retry(HttpMethod::get, url, {{"Authorization", "T"}}).has_value());
  EXPECT_TRUE(adapter.send_with_retry(HttpMethod::get, url, {{"Authorization", "Bearer T"}}).has_value());
  // A wrong token and a missing header must get the same refusal.
  for (const HeaderMap& headers : {HeaderMap{{"Authorization", "X"}}, HeaderMap{}}) {
    const auto refused = adapter.send_with_retry(HttpMethod::get, url, headers);
    ASSERT_FALSE(refused.has_value());
    const auto* http = refused.error().as<MarketplaceError::Http>();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->status, 401);
    EXPECT_EQ(http->body, wb_fixture("errors/401.json"));
  }
}

// One request to the feedback answer address and what it should get. `fixture` stays empty for an
// accepted request, whose 204 has no body.
struct AnswerRequest {
  HeaderMap headers;
  std::string body;
  std::uint16_t status;
  std::string fixture;  // of the refusal
};

TEST_F(FakeMarketplace, TheAnswerEndpointRefusesWhatTheMarketplaceRefuses) {
  const HeaderMap json_type{{"Authorization", "T"}, {"Content-Type", "application/json"}};
  // One character over the limit. The cases below accept 2 and 5000 characters and refuse 1 and
  // 5001, which pins both ends of the range.
  const std::string long_text(5001, 'a');
  // The refused cases each break one rule of the accepted request: a header missing or empty, a
  // text too short or too long, an id missing or of the wrong type, or a body that is not JSON. An
  // empty `Authorization` counts as a missing one.
  const AnswerRequest cases[] = {
      {json_type, R"({"id":"R5","text":"ok"})", 204, ""},
      {json_type, R"({"id":"R5","text":")" + std::string(5000, 'a') + R"("})", 204, ""},
      {{{"Authorization", "T"}}, R"({"id":"R5","text":"ok"})", 400, "errors/400.contentTypeHeaderNotSpecified.json"},
      {{{"Content-Type", "application/json"}}, R"({"id":"R5","text":"ok"})", 401, "errors/401.json"},
      {{{"Authorization", ""}, {"Content-Type", "application/json"}}, R"({"id":"R5","text":"ok"})", 401, "errors/401.json"},
      {json_type, R"({"id":"R5","text":"o"})", 400, "errors/400.invalidJsonSyntax.json"},
      {json_type, R"({"id":"R5","text":")" + long_text + R"("})", 400, "errors/400.invalidJsonSyntax.json"},
      {json_type, R"({"id":5,"text":"ok"})", 400, "errors/400.invalidJsonSyntax.json"},
      {json_type, R"({"text":"ok"})", 400, "errors/400.invalidJsonSyntax.json"},
      {json_type, "not json", 400, "errors/400.invalidJsonSyntax.json"},
  };
  for (const AnswerRequest& c : cases) {
    const std::string url = fake().base_url() + "/feedbacks/api/v1/feedbacks/answer";
    // `answer` would send `{}` without a choice of body, so the request goes straight through
    // `raw_`.
    const auto response = raw_.send_with_retry(HttpMethod::post, url, c.headers, c.body);
    if (c.status == 204) {
      // The first 40 characters tell the cases apart without printing a text of 5000 letters.
      ASSERT_TRUE(response.has_value()) << c.body.substr(0, 40);
      EXPECT_EQ(response->status, 204);
      EXPECT_EQ(response->body, "");
      continue;
    }
    ASSERT_FALSE(response.has_value()) << c.body.substr(0, 40);
    const auto* http = response.error().as<MarketplaceError::Http>();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->status, c.status) << c.body.substr(0, 40);
    EXPECT_EQ(http->body, wb_fixture(c.fixture));
  }
  // Refused requests are logged as well as accepted ones.
  EXPECT_EQ(fake().requests().size(), std::size(cases));
}

TEST_F(FakeMarketplace, FeedbackListsAnswerPagesUpToTheirPublishedCeilings) {
  // `list_length` stretches the fixture's list to five records with ids numbered from 1, enough
  // for two pages of three. `repeat` is 2 because two cases below ask for answered questions.
  script(R"({"method":"GET","role":"feedbacks","path":"/api/v1/questions","query":"isAnswered=true",)"
         R"("answers":[{"fixture":"feedbacks/api.v1.questions.answered.json","list_length":5,"repeat":2}]})");
  struct Case {
    std::string target;
    std::uint16_t status;
    std::vector<std::string> ids;  // of the page
  };
  // The feedback fixture holds three records: `skip=1` gives the last two and `skip=3` an empty
  // page, not an error. Feedbacks accept `take` up to 5000 and `skip` up to 199990. For questions
  // 5000 with 5000 passes and 5000 with 5001 is refused. Leaving out `take` is refused too.
  const std::vector<Case> cases{
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&take=2&skip=1&order=dateDesc", 200, {"fb-2star", "fb-5star"}},
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&take=5000&skip=3", 200, {}},
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&take=5000&skip=199990", 200, {}},
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&take=5000&skip=199991", 400, {}},
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&take=5001&skip=0", 400, {}},
      {"/feedbacks/api/v1/feedbacks?isAnswered=false&skip=0", 400, {}},
      {"/feedbacks/api/v1/questions?isAnswered=false&take=5000&skip=5000", 200, {}},
      {"/feedbacks/api/v1/questions?isAnswered=false&take=5000&skip=5001", 400, {}},
      {"/feedbacks/api/v1/questions?isAnswered=true&take=3&skip=0", 200, {"q-answered-1", "q-answered-2", "q-answered-3"}},
      {"/feedbacks/api/v1/questions?isAnswered=true&take=3&skip=3", 200, {"q-answered-4", "q-answered-5"}},
  };
  for (const Case& c : cases) {
    const HttpResponse response = answer(HttpMethod::get, c.target);
    // Fatal, since a body of the wrong status would make `value()` below throw instead of naming
    // the case.
    ASSERT_EQ(response.status, c.status) << c.target;
    if (c.status == 400) {
      EXPECT_EQ(response.body, wb_fixture("feedbacks/400.json")) << c.target;
      continue;
    }
    std::vector<std::string> ids;
    // The two lists name their array differently inside `data`, so each needs its own record type.
    if (c.target.starts_with("/feedbacks/api/v1/feedbacks")) {
      const auto page = read_wb_feedback_envelope<WBFeedbacksListData>(response.body).value();
      for (const auto& record : page.data.feedbacks) ids.push_back(record.id);
    } else {
      const auto page = read_wb_feedback_envelope<WBQuestionsListData>(response.body).value();
      for (const auto& record : page.data.questions) ids.push_back(record.id);
    }
    EXPECT_EQ(ids, c.ids) << c.target;
  }
}

TEST_F(FakeMarketplace, ChangeListsAnswerPagesFromTheirDateFrom) {
  // `changed_since_rows` makes the fake choose the rows by `dateFrom` and give at most two.
  // `repeat` must match the four cases below, or the last ones would get the default route.
  script(R"({"method":"GET","role":"statistics","path":"/api/v1/supplier/orders","answers":[{"body":)"
         R"("[{\"lastChangeDate\":\"2024-05-12T10:00:00\",\"srid\":\"a\"},)"
         R"({\"lastChangeDate\":\"2024-05-13T08:00:00\",\"srid\":\"b\"},)"
         R"({\"lastChangeDate\":\"2024-05-13T09:30:00\",\"srid\":\"c\"}]",)"
         R"("changed_since_rows":2,"repeat":4}]})");
  struct Case {
    std::string date_from;  // as sent
    std::vector<std::string> srids;
  };
  // A row is given when it changed strictly after `dateFrom`. From 2024-05-12 all three rows
  // qualify and the cap leaves a and b. From 08:00:00 on the 13th b is exactly equal and drops
  // out, leaving c. From c's own time the page is empty, which is how a caller paging by the last
  // change date comes to an end. Encoded and plain colons read the same.
  const std::vector<Case> cases{
      {"2024-05-12", {"a", "b"}},
      {"2024-05-13T08%3A00%3A00", {"c"}},
      {"2024-05-13T09%3A30%3A00", {}},
      {"2024-05-13T09:29:59", {"c"}},
  };
  for (const Case& c : cases) {
    const HttpResponse response =
        answer(HttpMethod::get, "/statistics/api/v1/supplier/orders?dateFrom=" + c.date_from + "&flag=0");
    ASSERT_EQ(response.status, 200) << c.date_from;
    const auto orders = read_wb_orders_items(response.body);
    ASSERT_TRUE(orders.has_value()) << response.body;
    std::vector<std::string> srids;
    for (const auto& order : *orders) srids.push_back(order.srid.value_or(""));
    EXPECT_EQ(srids, c.srids) << c.date_from;
  }
}

TEST_F(FakeMarketplace, AdvertisingStatisticsAnswerTheDaysAskedFor) {
  struct Case {
    std::string interval;
    std::vector<std::string> days;  // of every campaign, in order
    double spend = 0;               // of every campaign
  };
  // The fixture's days are 2025-09-07 (one campaign, 378.49 ₽) and 2025-09-08 (two, 606.23 ₽), as their days sum them.
  const std::vector<Case> cases{
      {"beginDate=2026-03-01&endDate=2026-03-31", {"2026-03-30", "2026-03-31", "2026-03-31"}, 984.72},
      {"beginDate=2026-03-10&endDate=2026-03-10", {"2026-03-10", "2026-03-10"}, 606.23},
      {"beginDate=2026-03-10&endDate=2026-03-11", {"2026-03-10", "2026-03-11", "2026-03-11"}, 984.72},
  };
  for (const Case& c : cases) {
    const HttpResponse response = answer(HttpMethod::get, "/advert/adv/v3/fullstats?ids=22161678,28449281&" + c.interval);
    ASSERT_EQ(response.status, 200) << c.interval;
    const auto campaigns = read_campaign_stats(response.body);
    ASSERT_TRUE(campaigns.has_value()) << response.body;
    std::vector<std::string> days;
    double spend = 0;
    for (const CampaignStat& campaign : *campaigns) {
      double over_days = 0;
      std::vector<std::string> own;
      for (const DayStat& day : campaign.days) {
        // The day's date carries more than the calendar day, and its first ten characters are
        // compared with the plain dates of the boosters.
        own.push_back(day.date.substr(0, 10));
        over_days += day.sum;
      }
      for (const BoosterStat& booster : campaign.boosterStats) {
        // Booster dates must move along with the days, or they would point at days the campaign
        // does not have.
        EXPECT_NE(std::ranges::find(own, booster.date), own.end()) << booster.date << " " << c.interval;
      }
      days.insert(days.end(), own.begin(), own.end());
      // The campaign's total has to be worked out again from the days that were kept. The
      // tolerance of 0.005 allows for floating-point sums.
      EXPECT_NEAR(campaign.sum, over_days, 0.005) << c.interval;
      spend += campaign.sum;
    }
    EXPECT_EQ(days, c.days) << c.interval;
    EXPECT_NEAR(spend, c.spend, 0.005) << c.interval;
  }
  // Without an interval nothing is moved, and the fixture comes back byte for byte.
  EXPECT_EQ(answer(HttpMethod::get, "/advert/adv/v3/fullstats?ids=1").body, wb_fixture("advert/adv.v3.fullstats.json"));
}

// A piece of a JSON object without its braces, so that a script and a fault can be built around
// the same route.
constexpr char funnel_route[] = R"("method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products")";
constexpr char funnel_target[] = "/analytics/api/analytics/v3/sales-funnel/products";

TEST_F(FakeMarketplace, AFaultSpoilsTheAnswerTheRouteWouldGive) {
  // `nmID` stands at two depths, to show that a fault on a key reaches nested objects as well.
  const std::string body = R"({"data":{"products":[{"nmID":1,"history":[{"nmID":2,"sum":1.5}]},{"nmID":3,"history":[]}]}})";
  struct Case {
    std::string fault;
    int status;
    std::string body;
    bool broken_off;
  };
  // `cut_to` gives a complete response with a shorter body, while `close_after` breaks the
  // connection, which the client reports in `body_error`. A cut beyond the end still removes the
  // last byte, so 100000 cannot leave the answer whole. A status fault replaces the body: 500
  // comes with an error fixture, 503 with plain text.
  const std::vector<Case> cases{
      {R"("drop_key":"nmID")", 200, R"({"data":{"products":[{"history":[{"sum":1.5}]},{"history":[]}]}})", false},
      {R"("text_for":"nmID")", 200,
       R"({"data":{"products":[{"nmID":"abc","history":[{"nmID":"abc","sum":1.5}]},{"nmID":"abc","history":[]}]}})",
       false},
      // Only a number turns into text, only an array into null.
      {R"("text_for":"history")", 200, body, false},
      {R"("null_for":"history")", 200, R"({"data":{"products":[{"nmID":1,"history":null},{"nmID":3,"history":null}]}})",
       false},
      {R"("null_for":"nmID")", 200, body, false},
      {R"("cut_to":10)", 200, body.substr(0, 10), false},
      {R"("cut_to":100000)", 200, body.substr(0, body.size() - 1), false},
      {R"("close_after":10)", 200, body.substr(0, 10), true},
      {R"("status":500)", 500, wb_fixture("errors/500.json"), false},
      {R"("status":503)", 503, "fake_wb: fault", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The body travels as a JSON string inside the script, so it is written as JSON first; raw,
    // its quotes would end the string early. In the format, `{{{}` gives one literal brace
    // followed by the route.
    script(fmt::format(R"({{{},"answers":[{{"body":{}}}]}})", funnel_route, json::write(body).value()));
    ASSERT_TRUE(fake().fault_json(fmt::format(R"({{{},"times":1,{}}})", funnel_route, c.fault)));
    const HttpResponse spoilt = answer(HttpMethod::post, funnel_target);
    EXPECT_EQ(spoilt.status, c.status);
    EXPECT_EQ(spoilt.body, c.body);
    EXPECT_EQ(spoilt.body_error.has_value(), c.broken_off);
    // A status fault does not use up the script, so without this the next case would start with
    // the old one still waiting.
    fake().reset();
  }
}

TEST_F(FakeMarketplace, AFaultLastsItsTimesOrAlwaysAndKeepsToItsRoute) {
  const std::string funnel = wb_fixture("analytics/api.analytics.v3.sales-funnel.products.json");
  const std::string seller_info = wb_fixture("common/api.v1.seller-info.json");
  // Two faulted requests and then the plain route: 500, 500, 200, 200.
  ASSERT_TRUE(fake().fault_json(fmt::format(R"({{{},"times":2,"status":500}})", funnel_route)));
  // Without `times` the fault lasts until a reset, and with `query` it applies to requests that
  // carry `x=1`. Cut to 0, the body is empty but the status stays 200.
  ASSERT_TRUE(fake().fault_json(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","query":"x=1","cut_to":0})"));
  for (const int status : {500, 500, 200, 200}) EXPECT_EQ(answer(HttpMethod::post, funnel_target).status, status);
  EXPECT_EQ(answer(HttpMethod::post, funnel_target).body, funnel);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info?x=1").body, "");
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info?x=2").body, seller_info);
  // A status fault leaves the route's script for the next request.
  script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"body":"scripted"}]})");
  // The earlier fault is still in place but needs `x=1`, so it leaves these two requests alone.
  ASSERT_TRUE(fake().fault_json(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","times":1,"status":502})"));
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 502);
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").body, "scripted");

  const std::string seller_route = R"("method":"GET","role":"common","path":"/api/v1/seller-info")";
  // No way of spoiling at all, or two at once, gives the same error.
  for (const std::string& ways : {std::string{}, std::string{R"(,"status":500,"cut_to":1)"},
                                 std::string{R"(,"drop_key":"a","null_for":"b")"}}) {
    EXPECT_EQ(fake().fault_json("{" + seller_route + ways + "}").error(),
              "fake_wb: a fault needs exactly one of status, close_after, cut_to, drop_key, text_for, null_for");
  }
  EXPECT_EQ(fake().fault_json("{" + seller_route + R"(,"times":0,"status":500})").error(),
            "fake_wb: a fault's times must be 1 or more");
  fake().reset();
  // The fault without `times` would still empty this body, had the reset not removed it.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info?x=1").body, seller_info);
}

TEST_F(FakeMarketplace, AFaultOfARoleRefusesEachOfItsRoutesWithItsDetail) {
  // With neither method nor path, the fault covers the whole role and lasts until a reset.
  ASSERT_TRUE(fake().fault_json(R"({"role":"advert","status":401,"detail":"token scope not allowed"})"));
  // Just the start is compared, since the refusal goes on after `detail` with fields this test
  // does not fix.
  const std::string refusal_start = R"({"title":"unauthorized","detail":"token scope not allowed",)";
  for (const std::string target : {"/advert/adv/v1/promotion/count", "/advert/adv/v3/fullstats", "/advert/adv/v1/upd"}) {
    const HttpResponse refused = answer(HttpMethod::get, target);
    EXPECT_EQ(refused.status, 401) << target;
    EXPECT_TRUE(refused.body.starts_with(refusal_start)) << refused.body;
  }
  EXPECT_EQ(answer(HttpMethod::post, funnel_target).status, 200);
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 200);
  // `detail` goes into the body of a refusal, and a cut answer has no such place for it.
  EXPECT_EQ(fake().fault_json(R"({"role":"advert","cut_to":1,"detail":"x"})").error(),
            "fake_wb: a fault's detail needs a status");
}

TEST(FakeMarketplaceToken, ARevokedTokenIsRefusedOnEveryRouteAfterItsRequests) {
  const FakeWithToken with_token;
  const auto& fake = with_token.fake;
  const BaseAdapter& adapter = with_token.adapter;
  // Gives the status whether the client returned a response or an error. `answer` belongs to the
  // other fixture, whose fake asks for no token.
  const auto status_of = [&](const std::string& target, const HeaderMap& headers) {
    const auto answer = adapter.send_with_retry(HttpMethod::get, fake->base_url() + target, headers);
    return answer ? answer->status : answer.error().as<MarketplaceError::Http>()->status;
  };
  const HeaderMap token{{"Authorization", "T"}};
  fake->revoke_token_after(2);
  // A request the token did not authorise does not count.
  EXPECT_EQ(status_of("/common/api/v1/seller-info", {}), 401);
  EXPECT_EQ(status_of("/common/api/v1/seller-info", token), 200);
  EXPECT_EQ(status_of("/advert/adv/v1/upd", token), 200);
  // The unknown path gets 401 and not 404, so the token is checked before the route is looked up.
  for (const char* target : {"/common/api/v1/seller-info", "/advert/adv/v1/upd", "/common/api/v1/unknown"}) {
    const auto refused = adapter.send_with_retry(HttpMethod::get, fake->base_url() + target, token);
    ASSERT_FALSE(refused.has_value()) << target;
    const auto* http = refused.error().as<MarketplaceError::Http>();
    ASSERT_NE(http, nullptr) << target;
    EXPECT_EQ(http->status, 401) << target;
    EXPECT_EQ(http->body, wb_fixture("errors/401.json")) << target;
  }
  // A reset makes the same token valid again; the fake needs no restart.
  fake->reset();
  EXPECT_EQ(status_of("/common/api/v1/seller-info", token), 200);
}

TEST_F(FakeMarketplace, FaultsAndTheRevocationOverHttp) {
  const std::string base = fake().base_url();
  ASSERT_TRUE(raw_.send_with_retry(HttpMethod::post, base + "/__fake/fault", {},
                                   R"({"method":"GET","role":"common","path":"/api/v1/seller-info","status":500})"));
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 500);
  // Names a route but no way to spoil it, the same mistake that `fault_json` reports as an error.
  const auto refused = raw_.send_with_retry(HttpMethod::post, base + "/__fake/fault", {},
                                            R"({"method":"GET","role":"common","path":"/x"})");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().as<MarketplaceError::Http>()->status, 400);

  // The control request does not count towards `after`: one more request passes and the next gets
  // 401. This fake asks for no token, yet the revocation still takes hold.
  ASSERT_TRUE(raw_.send_with_retry(HttpMethod::post, base + "/__fake/revoke_token", {}, R"({"after":1})"));
  EXPECT_EQ(answer(HttpMethod::get, "/advert/adv/v1/upd").status, 200);
  EXPECT_EQ(answer(HttpMethod::get, "/advert/adv/v1/upd").status, 401);
  // The 500 fault set above has no `times` and is still active on this route, so the 401 shows
  // that a revocation comes before a fault.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").body, wb_fixture("errors/401.json"));
  const auto unread = raw_.send_with_retry(HttpMethod::post, base + "/__fake/revoke_token", {}, R"({"after":-1})");
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error().as<MarketplaceError::Http>()->status, 400);

  ASSERT_TRUE(raw_.send_with_retry(HttpMethod::post, base + "/__fake/reset", {}, ""));
  // A 200 takes both to be gone, the fault and the revocation.
  EXPECT_EQ(answer(HttpMethod::get, "/common/api/v1/seller-info").status, 200);
}

// The standalone executable: started on a free port with a scenario, stopped with SIGTERM.
TEST(FakeMarketplaceExecutable, ServesItsScenarioUntilTerminated) {
  const quillon::testing::TempFolder folder;
  const std::string scenario = (folder.path() / "scenario.json").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // child opens it. Status 418 cannot be mistaken for the route's usual 200.
  std::ofstream{scenario} << R"([{"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[{"status":418}]}])";

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes into the pipe, the one way to learn which port it was given.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string executable = QUILLON_FAKE_WB_EXECUTABLE;
  std::vector<std::string> arguments{executable, "--port", "0", "--token", "T", "--scenario", scenario};
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must not change or move until the
  // child has been started. The closing null pointer marks the end of the list.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  // The parent has closed its own write end, so a child that dies before printing gives end of
  // file here instead of a test that hangs.
  std::FILE* output = ::fdopen(out[0], "r");
  char line[256] = {};
  // Blocks until the child announces itself, which also keeps the request below from being sent
  // too early.
  ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
  std::cmatch match;
  // `match` points into `line`, so the buffer must stay unchanged while the address is in use.
  ASSERT_TRUE(std::regex_match(line, match, std::regex{"fake_wb listening on (http://127\\.0\\.0\\.1:[0-9]+)\n"})) << line;

  ClientConfig config = default_config();
  config.base_url = match[1].str();
  config.max_retries = 0;
  const auto answer = create_base_adapter(config).value().send_with_retry(
      HttpMethod::get, match[1].str() + "/common/api/v1/seller-info", {{"Authorization", "Bearer T"}});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().as<MarketplaceError::Http>()->status, 418);

  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A process killed by the signal would not count as exited. Code 0 means that it caught SIGTERM
  // and shut down by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Closes the pipe's read end too, which `fdopen` handed over to the stream.
  std::fclose(output);
}

}  // namespace
}  // namespace quillon::market::testing
