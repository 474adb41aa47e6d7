/*
 * Sends requests through the adapter to a scripted fake server and checks how often they arrive,
 * how long the adapter pauses between attempts and what the caller gets back. A test first scripts
 * answers or a fault, then sends through `client()`, then compares the fake's request log and the
 * recorded pauses. The first fixture covers `send_with_retry`, where the status or the transport
 * decides about a repeat; the second covers `send_and_read`, where reading the body can also call
 * for one. The log and the pauses are shared by all cases of a test, so loops reset the fake and
 * look only at newly added pauses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "core/text/truncate.h"
#include "core/json/json.h"
#include "market/errors/marketplace_error.h"
#include "market/records/sales_funnel/products.h"
#include "market/wb/answer_text.h"
#include "market/wb/feedback_answer.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/fakes/fake_wb/script.h"
#include "tests/market/market_test_support.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market::testing {
namespace {

constexpr char seller_info_path[] = "/api/v1/seller-info";

// One row of a status table. `answers` is a JSON array that goes into the script as it stands,
// `attempts` counts the requests that reached the fake, and `pauses` has one entry fewer than
// that, since nothing is waited for after the last attempt.
struct RetryCase {
  const char* name;
  const char* answers;
  std::size_t attempts;
  Pauses pauses;
  std::optional<std::uint16_t> failure_status;  // none: success
  const char* body;                             // of the failure, or of the success
};

// Fixture for sending without reading: the tables go through `run_case`, while single tests script
// with `answer_with` and send with `get`.
class SendWithRetry : public MarketTest {
 protected:
  // Scripts the case's answers, sends one GET and checks the attempts, the pauses and the outcome.
  void run_case(const RetryCase& c, Resend resend) {
    SCOPED_TRACE(c.name);
    fake().reset();
    // Resetting the fake does not clear the pauses, which add up over the whole test. The count is
    // taken before sending so that only the tail belongs to this case: after a first case with
    // three pauses, the second compares from index 3 on.
    const Pauses before = pauses();
    answer_with(c.answers);
    const auto result = client().send_with_retry(HttpMethod::get, url(), {}, std::nullopt, resend);
    EXPECT_EQ(fake().requests().size(), c.attempts);
    const Pauses after = pauses();
    EXPECT_EQ(Pauses(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), c.pauses);
    if (c.failure_status) {
      // A failed ASSERT leaves only `run_case`, so the caller's loop still goes on to the
      // remaining cases. It also guards the `error()` call below, which needs a result without a
      // value.
      ASSERT_FALSE(result.has_value());
      const auto* http = result.error().as<MarketplaceError::Http>();
      ASSERT_NE(http, nullptr) << debug_form(result.error());
      EXPECT_EQ(http->status, *c.failure_status);
      EXPECT_EQ(http->body, c.body);
    } else {
      ASSERT_TRUE(result.has_value()) << debug_form(result.error());
      EXPECT_EQ(result->text().value(), c.body);
    }
  }

  std::string url() const { return host_address(HostRole::common) + seller_info_path; }

  // Scripts the seller-information path of the common host with these answers.
  void answer_with(const std::string& answers) {
    // Doubled braces are literal ones to fmt. `answers` is inserted unescaped, so it must already
    // be valid JSON.
    script(fmt::format(R"({{"method":"GET","role":"common","path":"{}","answers":{}}})", seller_info_path, answers));
  }

  // Gives neither a body nor a resend policy, so the adapter's defaults apply.
  std::expected<HttpResponse, MarketplaceError> get(const BaseAdapter& adapter, const HeaderMap& headers = {}) {
    return adapter.send_with_retry(HttpMethod::get, url(), headers);
  }
};

TEST_F(SendWithRetry, RetriesByStatus) {
  // A 500 is repeated after as many seconds as the attempt's number, 1, 2 and 3, which makes four
  // attempts with the default configuration. 401, 403 and 404 are final at once. A 301 is not
  // followed: its status comes back after the same repeats as a 500, and all four requests land on
  // the fake instead of at the `Location` address.
  const RetryCase cases[] = {
      {"500 four times", R"([{"status":500,"body":"x","repeat":4}])", 4, {1s, 2s, 3s}, 500, "x"},
      {"500, then 200", R"([{"status":500},{"status":200,"body":"ok"}])", 2, {1s}, std::nullopt, "ok"},
      {"401", R"([{"status":401,"body":"no"}])", 1, {}, 401, "no"},
      {"403", R"([{"status":403,"body":"forbidden"}])", 1, {}, 403, "forbidden"},
      {"404", R"([{"status":404,"body":""}])", 1, {}, 404, ""},
      {"204", R"([{"status":204}])", 1, {}, std::nullopt, ""},
      {"301 four times", R"([{"status":301,"headers":{"Location":"http://127.0.0.1:9/"},"repeat":4}])", 4,
       {1s, 2s, 3s}, 301, ""},
  };
  for (const RetryCase& c : cases) run_case(c, Resend::after_any_failure);
}

TEST_F(SendWithRetry, ARequestThatMustNotArriveTwiceIsRepeatedOnlyAfter429) {
  // Any answer other than 429 may mean that the request was acted on, so even a 500 ends after one
  // attempt, though three more answers are scripted. A 429 says it was turned away, so repeating
  // is harmless; the wait is 20 s times the attempt number, giving 20, 40 and 60.
  const RetryCase cases[] = {
      {"500", R"([{"status":500,"body":"x","repeat":4}])", 1, {}, 500, "x"},
      {"503, cut off", R"([{"status":503,"body":"0123456789","truncate_after":2,"repeat":4}])", 1, {}, 503, ""},
      {"429, then 204", R"([{"status":429,"body":"wait"},{"status":204}])", 2, {20s}, std::nullopt, ""},
      {"429 four times", R"([{"status":429,"body":"wait","repeat":4}])", 4, {20s, 40s, 60s}, 429, "wait"},
      {"400", R"([{"status":400,"body":"no"}])", 1, {}, 400, "no"},
  };
  for (const RetryCase& c : cases) run_case(c, Resend::only_when_not_taken);
}

TEST_F(SendWithRetry, ARequestThatMustNotArriveTwiceEndsAtATimeoutButRetriesARefusedConnection) {
  // The answer takes 2 s and the client gives up after 1 s. The request has arrived by then, so it
  // must not be sent again; the repeated script would answer a second one, and the log would show
  // it.
  answer_with(R"([{"status":204,"delay_ms":2000,"repeat":4}])");
  auto config = default_config();
  config.timeout_secs = 1;
  const auto slow = client(HostRole::common, config).send_with_retry(HttpMethod::get, url(), {}, std::nullopt,
                                                                    Resend::only_when_not_taken);
  ASSERT_FALSE(slow.has_value());
  // A timeout and a refused connection carry the same error type, so the type alone does not tell
  // whether the request was repeated. The request count here and the pause count below do.
  EXPECT_NE(slow.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(slow.error());
  EXPECT_EQ(fake().requests().size(), 1u);

  std::string closed_url;
  {
    // The second fake lives only inside these braces. Once it is destroyed nothing listens on its
    // port, and the address kept in `closed_url` refuses connections.
    auto other = fakes::FakeWb::start().value();
    closed_url = other->base_url() + "/common" + seller_info_path;
  }
  const Pauses before = pauses();
  const auto refused = client().send_with_retry(HttpMethod::post, closed_url, {}, "{}", Resend::only_when_not_taken);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().as<MarketplaceError::HttpClientBuildError>(), nullptr);
  // Three pauses stand for four attempts. No fake can log them here, so the pauses are the only
  // trace. Repeating is allowed because a refused connection never delivered the request.
  EXPECT_EQ(pauses().size() - before.size(), 3u);
}

// The merchant reads the status (the answer's "something went wrong" tells nothing more); the
// console keeps its whole body for support.
TEST_F(SendWithRetry, FailureShowsTheStatusAndLogsItsWholeBody) {
  answer_with(R"([{"status":500,"fixture":"errors/500.json","repeat":4}])");
  const auto result = get(client());
  ASSERT_FALSE(result.has_value());
  // The same failure is shown in two ways: the display text holds just the status, while the error
  // object and the console line hold the whole body.
  EXPECT_EQ(display_text(result.error()), "Ошибка HTTP 500");
  EXPECT_EQ(result.error().as<MarketplaceError::Http>()->body, wb_fixture("errors/500.json"));
  EXPECT_THAT(err_lines(), ::testing::Contains("   ❌ HTTP 500 Internal Server Error /api/v1/seller-info: " +
                                               wb_fixture("errors/500.json")));
}

TEST_F(SendWithRetry, NoRetriesMeansOneAttempt) {
  answer_with(R"([{"status":500,"repeat":4}])");
  auto config = default_config();
  // `max_retries` counts the repeats after the first attempt, so 0 still sends once and never
  // pauses.
  config.max_retries = 0;
  const auto result = get(client(HostRole::common, config));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().as<MarketplaceError::Http>()->status, 500);
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_TRUE(pauses().empty());
}

TEST_F(SendWithRetry, NothingListeningIsATransportFailureAfterEveryAttempt) {
  std::string closed_url;
  {
    auto other = fakes::FakeWb::start().value();
    closed_url = other->base_url() + "/common" + seller_info_path;
  }
  const auto result = client().send_with_retry(HttpMethod::get, closed_url, {});
  ASSERT_FALSE(result.has_value());
  ASSERT_NE(result.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(result.error());
  EXPECT_TRUE(display_text(result.error()).starts_with("Ошибка при создании HTTP клиента: "));
  // Under the default policy a refused connection follows the same 1, 2, 3 s schedule as a 500.
  EXPECT_EQ(pauses(), (Pauses{1s, 2s, 3s}));
}

TEST_F(SendWithRetry, TooManyRequestsWaitsAndWritesToStandardError) {
  answer_with(R"([{"status":429,"fixture":"errors/429.json","repeat":4}])");
  const auto result = get(client());

  const std::string body = wb_fixture("errors/429.json");
  // The console quotes at most 200 bytes of the body, but the returned error keeps all of it,
  // which is why the last check compares with `body` and not with `quoted`.
  const std::string quoted = text::truncate_to_bytes(body, 200);
  // Each refusal writes its line, but the waiting line follows only when another attempt is due.
  // Four attempts therefore give seven lines, and the last has no wait after it.
  const std::vector<std::string> expected{
      "   ⏳ 429 Too Many Requests (попытка 1/4): " + quoted, "   🛑 Ожидание 20 сек перед повторной попыткой...",
      "   ⏳ 429 Too Many Requests (попытка 2/4): " + quoted, "   🛑 Ожидание 40 сек перед повторной попыткой...",
      "   ⏳ 429 Too Many Requests (попытка 3/4): " + quoted, "   🛑 Ожидание 60 сек перед повторной попыткой...",
      "   ⏳ 429 Too Many Requests (попытка 4/4): " + quoted,
  };
  EXPECT_EQ(err_lines(), expected);
  EXPECT_TRUE(out_lines().empty());
  EXPECT_EQ(pauses(), (Pauses{20s, 40s, 60s}));
  ASSERT_FALSE(result.has_value());
  const auto* http = result.error().as<MarketplaceError::Http>();
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->status, 429);
  EXPECT_EQ(http->body, body);
}

TEST_F(SendWithRetry, TooManyRequestsQuotesAtMost200BytesOnACharacterBoundary) {
  // Each letter takes two bytes in UTF-8, so the 300 letters make 600 bytes and a cut at 200 falls
  // between two letters. With an "a" in front, byte 200 would be the first half of a letter, so
  // the quote stops one byte earlier: 1 + 198 = 199 bytes.
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += "ж";
  const struct {
    std::string body;
    std::string quoted;
  } cases[] = {
      {letters, letters.substr(0, 200)},
      {"a" + letters, "a" + letters.substr(0, 198)},
  };
  auto config = default_config();
  config.max_retries = 0;
  for (const auto& c : cases) {
    // Made anew on each pass, so the lines compared below hold this case's output alone.
    const console::Capture capture;
    answer_with(fmt::format(R"([{{"status":429,"body":"{}"}}])", c.body));
    ASSERT_FALSE(get(client(HostRole::common, config)).has_value());
    EXPECT_EQ(capture.lines(console::Stream::err),
              std::vector<std::string>{"   ⏳ 429 Too Many Requests (попытка 1/1): " + c.quoted});
  }
}

TEST_F(SendWithRetry, SuccessWhoseBodyBreaksOffIsNotRetriedAndFailsToRead) {
  // The body is 100 bytes long and the connection ends after 10. With a 200 status
  // `send_with_retry` still reports success and does not repeat; the break shows only when the
  // caller asks for the text.
  answer_with(R"([{"status":200,"body":"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789","truncate_after":10}])");
  const auto result = get(client());
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  EXPECT_EQ(fake().requests().size(), 1u);
  const auto text = result->text();
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().as<MarketplaceError::HttpClientBuildError>(), nullptr);
}

// Unlike a success, a failure status does not need its body to be readable: the break neither
// hides the 500 nor changes the repeats, and the error simply carries an empty body.
TEST_F(SendWithRetry, ServerErrorWhoseBodyBreaksOffCountsAsEmptyBody) {
  answer_with(R"([{"status":500,"body":"0123456789abcdef","truncate_after":4,"repeat":4}])");
  const auto result = get(client());
  EXPECT_EQ(fake().requests().size(), 4u);
  EXPECT_EQ(pauses(), (Pauses{1s, 2s, 3s}));
  ASSERT_FALSE(result.has_value());
  const auto* http = result.error().as<MarketplaceError::Http>();
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->status, 500);
  EXPECT_EQ(http->body, "");
}

TEST_F(SendWithRetry, SlowAnswerTimesOut) {
  // The 2 s delay outlasts the 1 s timeout. Without retries the outcome is that of a single
  // timed-out attempt.
  answer_with(R"([{"status":200,"body":"late","delay_ms":2000}])");
  auto config = default_config();
  config.timeout_secs = 1;
  config.max_retries = 0;
  const auto result = get(client(HostRole::common, config));
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(result.error());
}

TEST_F(SendWithRetry, HeaderWithLineBreakIsNeverSent) {
  // Sent as it is, this token would end the Authorization header early and add a second header
  // named X. The request must fail before anything reaches the fake.
  const auto result = get(client(), default_headers("T\r\nX: 1"));
  ASSERT_FALSE(result.has_value());
  ASSERT_NE(result.error().as<MarketplaceError::HttpClientBuildError>(), nullptr);
  // The token itself never reaches an error text.
  EXPECT_EQ(display_text(result.error()).find("X: 1"), std::string::npos);
  // The refusal to send counts as a transport failure, so it goes through all the repeats although
  // none of them can succeed.
  EXPECT_EQ(pauses(), (Pauses{1s, 2s, 3s}));
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(SendWithRetry, SendsMethodHeadersAndBodyAsGiven) {
  script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[{"status":200,"body":"[]"}]})");
  const auto result = client(HostRole::finance)
                          .send_with_retry(HttpMethod::post,
                                           host_address(HostRole::finance) + "/api/finance/v1/sales-reports/detailed",
                                           {{"Authorization", "Bearer T"}}, std::string_view{R"({"limit":1})"});
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  const auto requests = fake().requests();
  // Has to be an ASSERT: with an empty log, the `requests[0]` accesses below would read out of
  // bounds.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].role, "finance");
  EXPECT_EQ(requests[0].body, R"({"limit":1})");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer T");
  EXPECT_EQ(requests[0].header("User-Agent"), "Quillon/1.0");
  // No content type is added to a request that did not ask for one.
  EXPECT_EQ(requests[0].header("Content-Type"), std::nullopt);
}

// An answer that does not read, on the funnel's route: a fault of the fake on its published answer,
// or a scripted body.
enum class Unread {
  broken_off,      // the body broke off: the client's error
  cut,             // a whole transfer whose JSON is cut short: Parse
  not_the_record,  // well-formed JSON that is not the funnel: NotTheRecord at `path`
};

// A case uses either `fault` or `body`: with a fault set, `body` is ignored. `path` stays empty
// unless the expected outcome is `NotTheRecord`.
struct UnreadableCase {
  const char* name;
  const char* fault;  // the fault's way, or null for the body
  std::string body;
  Unread unread;
  std::string path;  // of NotTheRecord
};

const std::vector<UnreadableCase>& unreadable_cases() {
  // Built once on first use, so the references handed out stay valid for the whole run. The deeply
  // nested case is still well-formed JSON in which `products` is an object and not a list, so it
  // must end as a record error at that key, not as a parse error.
  static const std::vector<UnreadableCase> cases{
      {"a body that breaks off", R"("close_after":100)", "", Unread::broken_off, ""},
      {"a body cut short", R"("cut_to":100)", "", Unread::cut, ""},
      // A product that does not read is left out of the answer, which then reads: these are faults
      // of the answer around the products.
      {"a key missing", R"("drop_key":"data")", "", Unread::not_the_record, "data"},
      {"a number for the list", nullptr, R"({"data":{"products":7}})", Unread::not_the_record, "data.products"},
      {"null for an array", R"("null_for":"products")", "", Unread::not_the_record, "data.products"},
      {"10,000-deep nesting", nullptr, R"({"data":{"products":{"deep":)" + std::string(10'000, '[') +
                                           std::string(10'000, ']') + "}}}",
       Unread::not_the_record, "data.products"},
  };
  return cases;
}

// Fixture for sending and reading as one step, in which an attempt counts as good only once its
// body has been turned into the record. All tests use one route, so a case differs only in how its
// answer is spoilt.
class SendAndRead : public MarketTest {
 protected:
  static constexpr char path[] = "/api/analytics/v3/sales-funnel/products";
  // A run of JSON members without the outer braces, so it fits into both the fault and the script
  // objects. Its path must stay equal to `path` above, or the request would miss what was set up.
  static constexpr char route[] = R"("method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products")";

  // The case's answer for the next `times` requests.
  void spoil(const UnreadableCase& c, std::uint32_t times) {
    if (c.fault) {
      // The fault, too, is a bare JSON member placed into the object. It spoils the fake's own
      // answer for `times` requests; later ones get that answer whole, which lets a repeat
      // succeed.
      ASSERT_TRUE(fake().fault_json(fmt::format(R"({{{},"times":{},{}}})", route, times, c.fault)));
    } else {
      // `json::write` turns the body into a quoted and escaped JSON string, so the body's own
      // braces and quotes do not break the script around it.
      script(fmt::format(R"({{{},"answers":[{{"body":{},"repeat":{}}}]}})", route, json::write(c.body).value(), times));
    }
  }

  auto read_funnel(Resend resend = Resend::after_any_failure) {
    return client(HostRole::analytics)
        .send_and_read(http_request(HttpMethod::post, host_address(HostRole::analytics) + path, {}, "{}"),
                       reading_record(read_wb_sales_funnel_products), resend);
  }

  // Runs each case that is or is not asked again (every case when none) on a fresh fake: its requests
  // and pauses, and the outcome.
  template <class Check>
  void for_each_case(std::optional<bool> asked_again, std::uint32_t spoilt, Check check) {
    for (const UnreadableCase& c : unreadable_cases()) {
      // A case is expected to be asked again unless it ends as `NotTheRecord`. With true this
      // keeps the first two cases, the broken-off and the cut-short body; with false it keeps the
      // other four. The first test of `asked_again` is for presence, the second for the value.
      if (asked_again && *asked_again != (c.unread != Unread::not_the_record)) continue;
      SCOPED_TRACE(c.name);
      // A case that stops after one request leaves spoilt answers unused, and without the reset
      // they would meet the next case.
      fake().reset();
      const Pauses before = pauses();
      spoil(c, spoilt);
      const auto read = read_funnel();
      const Pauses after = pauses();
      check(c, read, Pauses(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()));
    }
  }

  static void expect_unread(const UnreadableCase& c, const MarketplaceError& error) {
    // Each check compares two truth values, so it demands the expected kind of error and also
    // rules out the other two. For a cut body, `Parse` must be there and both
    // `HttpClientBuildError` and `NotTheRecord` must be absent.
    EXPECT_EQ(error.as<MarketplaceError::HttpClientBuildError>() != nullptr, c.unread == Unread::broken_off)
        << debug_form(error);
    EXPECT_EQ(error.as<MarketplaceError::Parse>() != nullptr, c.unread == Unread::cut) << debug_form(error);
    const auto* not_the_record = error.as<MarketplaceError::NotTheRecord>();
    ASSERT_EQ(not_the_record != nullptr, c.unread == Unread::not_the_record) << debug_form(error);
    if (not_the_record) {
      EXPECT_EQ(not_the_record->path, c.path);
    }
  }
};

TEST_F(SendAndRead, AnAnswerThatBrokeOffIsAskedAgainLikeATransportFailure) {
  // Only the first answer is spoilt. The second request gets the fake's normal answer with its one
  // product, after the 1 s pause that also follows a first 500.
  for_each_case(true, 1, [&](const UnreadableCase&, const auto& read, const Pauses& paused) {
    ASSERT_TRUE(read.has_value()) << debug_form(read.error());
    EXPECT_EQ(read->data.products.size(), 1u);
    EXPECT_EQ(fake().requests().size(), 2u);
    EXPECT_EQ(paused, (Pauses{1s}));
  });
}

TEST_F(SendAndRead, AfterTheLastTryTheReadingsErrorIsTheOutcome) {
  // Four spoilt answers cover the first attempt and all three repeats, so no whole answer can
  // arrive. The caller gets the error of the reading, not a general one about used-up attempts.
  for_each_case(true, 4, [&](const UnreadableCase& c, const auto& read, const Pauses& paused) {
    ASSERT_FALSE(read.has_value());
    expect_unread(c, read.error());
    EXPECT_EQ(fake().requests().size(), 4u);
    EXPECT_EQ(paused, (Pauses{1s, 2s, 3s}));
  });
}

TEST_F(SendAndRead, AWellFormedAnswerThatIsNotTheRecordIsNotAskedAgain) {
  // Four spoilt answers are ready, so a wrongly repeated request would show up in the log. An
  // answer that parsed arrived whole, and its wrong shape is not treated as a passing fault.
  for_each_case(false, 4, [&](const UnreadableCase& c, const auto& read, const Pauses& paused) {
    ASSERT_FALSE(read.has_value());
    expect_unread(c, read.error());
    EXPECT_EQ(fake().requests().size(), 1u);
    EXPECT_TRUE(paused.empty());
  });
}

TEST_F(SendAndRead, ARequestThatMustNotArriveTwiceIsNotAskedAgainAfterAnAnswer) {
  for (const UnreadableCase& c : unreadable_cases()) {
    SCOPED_TRACE(c.name);
    fake().reset();
    spoil(c, 4);
    // Runs all six cases, including the two that the default policy repeats. Any answer, readable
    // or not, shows that the request arrived, so under this policy the reading error is returned
    // after the first one.
    const auto read = read_funnel(Resend::only_when_not_taken);
    ASSERT_FALSE(read.has_value());
    expect_unread(c, read.error());
    EXPECT_EQ(fake().requests().size(), 1u);
  }
  // The answer post reads no answer: a 2xx whose body breaks off took the answer.
  fake().reset();
  // The two adjacent literals join into one JSON object. The scripted repeat would also serve a
  // second post, so the count of one below proves that none was sent.
  script(R"({"method":"POST","role":"feedbacks","path":"/api/v1/feedbacks/answer",)"
         R"("answers":[{"status":200,"body":"0123456789","truncate_after":2,"repeat":4}]})");
  const auto adapter = new_wildberries_adapter(default_config()).value();
  EXPECT_TRUE(post_feedback_answer(adapter, "T", "r1", "Спасибо").has_value());
  EXPECT_EQ(fake().requests().size(), 1u);
}

TEST_F(SendAndRead, AReadersOtherRefusalIsFinal) {
  // A 204 passes the sending part as a success, so the refusal can come only from the reader given
  // below.
  script(fmt::format(R"({{{},"answers":[{{"status":204,"repeat":4}}]}})", route));
  const auto read = client(HostRole::analytics)
                        .send_and_read(http_request(HttpMethod::post, host_address(HostRole::analytics) + path, {}, "{}"),
                                       [](const HttpResponse& answer) {
                                         // This reader accepts nothing but status 200 and passes
                                         // only such answers on to the record reader. Its refusal
                                         // is neither a broken transfer nor cut JSON, so it ends
                                         // the call with one request and no pause, even under the
                                         // default policy.
                                         return read_status_200(answer, read_wb_sales_funnel_products);
                                       });
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(display_text(read.error()), "Несоответствие API: Ошибка HTTP ");
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_TRUE(pauses().empty());
}

}  // namespace
}  // namespace quillon::market::testing
