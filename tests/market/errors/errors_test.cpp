/*
 * Checks the words that the market error types are turned into, and the two predicates that sort
 * refusals. Most tests are tables: a row holds an error or an answer body with the expected
 * result, and one loop compares them, so a new case is normally a new row. The last two tests
 * start from raw JSON instead and follow the reader's own path. A body that cannot be read as the
 * envelope goes through parse_failure to display_text, while a single bad review leaves the read
 * successful and is put into words by left_out_text. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/errors/adapter_error.h"
#include "market/errors/google_auth_error.h"
#include "market/errors/marketplace_error.h"
#include "market/errors/profile_error.h"
#include "market/errors/refusal_text.h"
#include "market/errors/sheets_error.h"
#include "market/records/feedbacks/envelope.h"

namespace quillon::market {
namespace {

// Holds two finished strings rather than an error, so that one table can mix MarketplaceError,
// ProfileError, AdapterError and the other types, each with its own display_text overload.
struct DisplayCase {
  std::string shown;
  std::string expected;
};

// Texts are compared byte for byte, trailing space and emoji included, so any rewording of a
// message has to be repeated here.
TEST(ErrorDisplay, FixedTextsAndPayloads) {
  // The rows also fix what is done with a payload. Network drops its "connection reset", while
  // Other shows its text unchanged. The wait in RateLimited picks the Russian plural: 1 gives
  // "секунду", 5 "секунд", and 22 "секунды", which shows that the last digit counts and not just
  // small numbers. NotTheRecord with an empty path leaves out the path together with its colon.
  const DisplayCase cases[] = {
      {display_text(MarketplaceError::Unsupported_mp{}), "Маркетплэйс не поддерживатеся "},
      {display_text(MarketplaceError::Usupported{"wildberries", "op"}),
       "Операция не поддерживается маркетплейсом wildberries: op"},
      {display_text(MarketplaceError::Network{"connection reset"}), "Сетевая ошибка"},
      {display_text(MarketplaceError::Timeout{}), "Превышено время ожидания операции"},
      {display_text(MarketplaceError::RateLimited{5}), "Превышен лимит запросов. Повторите через 5 секунд"},
      {display_text(MarketplaceError::RateLimited{1}), "Превышен лимит запросов. Повторите через 1 секунду"},
      {display_text(MarketplaceError::RateLimited{22}), "Превышен лимит запросов. Повторите через 22 секунды"},
      {display_text(MarketplaceError::Other{"как есть"}), "как есть"},
      {display_text(MarketplaceError::HttpClientBuildError{"Couldn't connect to server"}),
       "Ошибка при создании HTTP клиента: Couldn't connect to server"},
      {display_text(MarketplaceError::Parse{"missing field `tradeMark` at line 1 column 2"}),
       "Ошибка парсинга данных: missing field `tradeMark` at line 1 column 2"},
      {display_text(MarketplaceError::NotTheRecord{"adverts[3].count", "ожидалось число",
                                                    "invalid type: string \"x\", expected i64 at line 1 column 40"}),
       "Ошибка парсинга данных: adverts[3].count: ожидалось число (invalid type: string \"x\", expected i64 at line 1 "
       "column 40)"},
      {display_text(MarketplaceError::NotTheRecord{"", "ожидался список", "invalid type: map, expected a sequence"}),
       "Ошибка парсинга данных: ожидался список (invalid type: map, expected a sequence)"},
      {display_text(ProfileError::MarketplaceNotFound{"wb", "s1"}), "❌ Маркетплэйс не найден wb для селлера s1"},
      {display_text(ProfileError::FileNotFound{"/v/data/user_profile.json"}),
       "❌ Файл профиля не найден: /v/data/user_profile.json"},
      {display_text(AdapterError::InvalidLimit{0}), "Limit must be between 1 and 1000, got 0"},
      {display_text(AdapterError::Http{502, "x"}), "HTTP 502: x"},
      {display_text(AdapterError::AdapterInit{"wildberries", "boom"}),
       "Failed to initialize adapter for wildberries: boom"},
      {display_text(GoogleAuthError::InvalidToken{}), "Токен недействителен или отсутствует"},
      {display_text(SheetsError::Other{"x"}), "Неизвестная ошибка: x"},
  };
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
}

// A refused answer reads as one sentence with the marketplace's own message, whatever shape of the
// published error bodies it has, and never as the body's JSON; an English message that tells the
// merchant nothing the status does not (a request id, a phrase naming the status, any English text
// of a 401, 403, 429 or 5xx) leaves the status alone.
TEST(ErrorDisplay, AnHttpFailureShowsTheAnswersOwnMessage) {
  // Rows worth keeping apart: the 503 keeps its Russian detail although English text of a 5xx is
  // dropped; a detail wins over the title beside it; without a top-level detail, the one inside
  // "errors" is used; plain text loses its final newline. The last row fixes the length limit: 400
  // characters come out as the first 300 and an ellipsis.
  const struct {
    std::uint16_t status;
    std::string body;
    std::string shown;
  } cases[] = {
      {401,
       R"({"title":"unauthorized","detail":"token problem; token is malformed: could not base64 decode signature",)"
       R"("code":"07e4668e","requestId":"7b80","origin":"s2s-api-auth-catalog","status":401,"statusText":"Unauthorized"})",
       "Ошибка HTTP 401"},
      {403, R"({"title":"access denied","detail":"token scope not allowed for this API route","status":403})",
       "Ошибка HTTP 403"},
      {429, R"({"title":"too many requests","detail":"limited by c122a060-a7fb-4bb4-abb0-32fd4e18d489","status":429})",
       "Ошибка HTTP 429"},
      {500, R"({"title":"internal server error","detail":"something went wrong","status":500})", "Ошибка HTTP 500"},
      {500, R"({"title":"internal server error","detail":"","status":500})", "Ошибка HTTP 500"},
      {503, R"({"detail":"Сервис временно недоступен"})", "Ошибка HTTP 503: Сервис временно недоступен"},
      {400, R"({"title":"Invalid request body","detail":"code=400, message=invalid: positionCluster"})",
       "Ошибка HTTP 400: code=400, message=invalid: positionCluster"},
      {400, R"({"data":null,"error":true,"errorText":"Плохой формат dateFrom","additionalErrors":null})",
       "Ошибка HTTP 400: Плохой формат dateFrom"},
      {400, R"({"message":"the period of stats cannot be more than one week","type":"bad request"})",
       "Ошибка HTTP 400: the period of stats cannot be more than one week"},
      {400, R"({"error":"Invalid Params: invalid advert ID"})", "Ошибка HTTP 400: Invalid Params: invalid advert ID"},
      {400, R"({"requestId":"1","title":"Bad Request","errors":[{"detail":"name too long","field":"name"}]})",
       "Ошибка HTTP 400: name too long"},
      {400, R"({"error":{"code":400,"message":"Unable to parse range: T!A1","status":"INVALID_ARGUMENT"}})",
       "Ошибка HTTP 400: Unable to parse range: T!A1"},
      {400, R"({"title":"bad request","requestId":"e6c41002","detail":"request e6c4100223db8bf5 failed"})",
       "Ошибка HTTP 400"},
      {400, R"({"title":"Bad Request"})", "Ошибка HTTP 400"},
      {404, "Something went wrong.", "Ошибка HTTP 404"},
      {400, "Invalid query params\n", "Ошибка HTTP 400: Invalid query params"},
      {400, "[]", "Ошибка HTTP 400"},
      {400, R"({"status":400})", "Ошибка HTTP 400"},
      {404, "", "Ошибка HTTP 404"},
      {502, "<html><body>Bad Gateway</body></html>", "Ошибка HTTP 502"},
      {500, R"({"detail":"cut)", "Ошибка HTTP 500"},
      {599, "", "Ошибка HTTP 599"},
      {400, std::string(400, 'x'), "Ошибка HTTP 400: " + std::string(300, 'x') + "…"},
  };
  for (const auto& c : cases) {
    const std::string shown = display_text(MarketplaceError::Http{c.status, c.body});
    EXPECT_EQ(shown, c.shown) << c.body;
    // These two checks do not depend on the row's expected text, so they still catch leaked JSON
    // if a new row's expectation was simply copied from the output.
    EXPECT_FALSE(shown.contains('{')) << shown;
    EXPECT_FALSE(shown.contains("Error:")) << shown;
  }
  // This variant adds the standard reason phrase after the status but filters the message in the
  // same way: "bad date" of the 400 stays, "down" of the 500 goes and only the phrase is left.
  EXPECT_EQ(display_text_with_reason(MarketplaceError::Http{400, R"({"detail":"bad date"})"}),
            "Ошибка HTTP 400 Bad Request: bad date");
  EXPECT_EQ(display_text_with_reason(MarketplaceError::Http{500, R"({"detail":"down"})"}),
            "Ошибка HTTP 500 Internal Server Error");
}

TEST(TokenRefused, OnlyTheMarketplacesTokenErrorIsARefusedToken) {
  // A 401 counts by its status alone, even with an empty body, and Auth counts by its variant. A
  // 403 is a refusal of another kind, and the 500 whose body reads "401" shows that digits in the
  // body are not taken for the status.
  const struct {
    MarketplaceError error;
    bool refused;
  } cases[] = {
      {MarketplaceError::Http{401, R"({"title":"unauthorized","status":401})"}, true},
      {MarketplaceError::Http{401, ""}, true},
      {MarketplaceError::Auth{"token"}, true},
      {MarketplaceError::Http{403, R"({"title":"access denied","status":403})"}, false},
      {MarketplaceError::Forbidden{"scope"}, false},
      {MarketplaceError::Http{429, ""}, false},
      {MarketplaceError::Http{500, "401"}, false},
      {MarketplaceError::Parse{"missing field `status`"}, false},
      {MarketplaceError::HttpClientBuildError{"Couldn't connect to server"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_token_refused(c.error), c.refused) << debug_form(c.error);
}

TEST(ScopeRefusal, OnlyARefusalInTheMarketplacesWordsNamesAMissingCategory) {
  // Shared by the 401 and the 500 row, so that the status is the only difference between them and
  // must be what decides.
  const std::string scope = R"({"title":"unauthorized","detail":"token scope not allowed","status":401})";
  // The phrase is recognised inside JSON and as plain text, with a 400 as well as a 401. A 401
  // with another detail does not count, nor does Auth carrying the very same words, because there
  // the variant is not Http.
  const struct {
    MarketplaceError error;
    bool scope;
  } cases[] = {
      {MarketplaceError::Http{401, scope}, true},
      {MarketplaceError::Http{400, "token scope not allowed"}, true},
      {MarketplaceError::Http{401, R"({"title":"unauthorized","detail":"token problem; token is malformed"})"}, false},
      {MarketplaceError::Http{500, scope}, false},
      {MarketplaceError::Auth{"token scope not allowed"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_scope_refusal(c.error), c.scope) << debug_form(c.error);
}

// A variant without fields prints as its bare name, one with a single unnamed value in
// parentheses, one with named fields in braces.
TEST(ErrorDebugForm, NamesVariantAndFields) {
  // The expected side is a raw literal, so its \" is two characters, a backslash and a quote,
  // while the input holds just the quote.
  EXPECT_EQ(debug_form(MarketplaceError::Http{500, "a\"b"}), R"(Http { status: 500, body: "a\"b" })");
  EXPECT_EQ(debug_form(MarketplaceError::Timeout{}), "Timeout");
  // The input holds a real newline, tab, backslash and carriage return; escaping them keeps the
  // debug form on one line.
  EXPECT_EQ(debug_form(MarketplaceError::Parse{"line\n\tend\\\r"}), R"(Parse("line\n\tend\\\r"))");
  EXPECT_EQ(debug_form(MarketplaceError::Usupported{"wildberries", "op"}),
            R"(Usupported { marketplace: "wildberries", operation: "op" })");
  // A missing wait is printed as None, not as zero seconds.
  EXPECT_EQ(debug_form(MarketplaceError::RateLimited{}), "RateLimited { retry_after_seconds: None }");
  EXPECT_EQ(debug_form(MarketplaceError::NotTheRecord{"data", "поле отсутствует", "missing field `data`"}),
            R"(NotTheRecord { path: "data", refusal: "поле отсутствует", reader_error: "missing field `data`" })");
}

TEST(ParseFailure, AWellFormedAnswerIsNotTheRecordAndNamesWhereAndWhy) {
  struct Case {
    std::string body;
    std::string shown;  // "" for a body that is no JSON, which stays Parse
  };
  // The column counts the characters read when the value was refused. In the first body the value
  // "7" fills columns 28 to 30, so a scalar reports its last character, 30. The map given for
  // feedbacks opens at column 22 but reports 21, because a container is refused before its bracket
  // is read. 9223372036854775808 is one more than a signed 64-bit integer can hold, so it is out
  // of range rather than of the wrong type.
  const Case cases[] = {
      {R"({"data":{"countUnanswered":"7"}})",
       "Ошибка парсинга данных: data.countUnanswered: ожидалось число (invalid type: string \"7\", expected i64 at "
       "line 1 column 30)"},
      {R"({"data":{"countArchive":1.5}})", "Ошибка парсинга данных: data.countArchive: ожидалось число (invalid type: floating point `1.5`, expected i64 at "
       "line 1 column 27)"},
      {R"({"data":{"countArchive":9223372036854775808}})",
       "Ошибка парсинга данных: data.countArchive: число вне допустимого диапазона (invalid value: integer "
       "`9223372036854775808`, expected i64 at line 1 column 43)"},
      {R"({"data":{"feedbacks":{}}})",
       "Ошибка парсинга данных: data.feedbacks: ожидался список (invalid type: map, expected a sequence at line 1 "
       "column 21)"},
      {"<html>", ""},
      {R"({"data":{"feedbacks":[{"id":"a")", ""},
  };
  for (const Case& c : cases) {
    const auto read = read_wb_feedback_envelope<WBFeedbacksListData>(c.body);
    // Has to come before read.error() is used, which has a meaning only for a failed read.
    ASSERT_FALSE(read.has_value()) << c.body;
    const MarketplaceError failure = parse_failure(read.error());
    if (c.shown.empty()) {
      // Only the variant is checked here, as the parser's wording for broken JSON is not fixed by
      // this test.
      EXPECT_NE(failure.as<MarketplaceError::Parse>(), nullptr) << debug_form(failure);
    } else {
      EXPECT_EQ(display_text(failure), c.shown) << c.body;
    }
  }
}

TEST(LeftOutText, AReviewThatDoesNotReadIsNamedByItsKeyAndFieldInTheMerchantsWords) {
  // The name comes from the review's id wherever it stands in the object, even after the bad field
  // as in "c". A numeric id is itself the refused field and still serves as the name, 7. With an
  // id that is an object, or a review that is no object at all, the position in the list is used,
  // counted from one.
  const struct {
    std::string review;
    std::string named;
  } cases[] = {
      {R"({"id":"7100000123","productValuation":"пять"})", "отзыв 7100000123: поле productValuation — ожидалось число"},
      {R"({"id":"b","createdDate":5})", "отзыв b: поле createdDate — ожидался текст"},
      {R"({"id":"a","wasViewed":1})", "отзыв a: поле wasViewed — ожидалось true или false"},
      {R"({"productDetails":{"nmId":"x"},"id":"c"})", "отзыв c: поле productDetails.nmId — ожидалось число"},
      {R"({"id":7})", "отзыв 7: поле id — ожидался текст"},
      {R"({"id":{}})", "отзыв № 2: поле id — ожидался текст"},
      {R"("отзыв")", "отзыв № 2: ожидался объект"},
      {R"({"id":"d","countArchive":1,"productValuation":9223372036854775808})",
       "отзыв d: поле productValuation — число вне допустимого диапазона"},
  };
  for (const auto& c : cases) {
    // A good review goes first, so the bad one is second in the list, which is where "№ 2" in the
    // expected texts comes from.
    const auto page = read_wb_feedback_envelope<WBFeedbacksListData>(
        R"({"data":{"feedbacks":[{"id":"ok","createdDate":"d"},)" + c.review + "]}}");
    // One unreadable review must not cost the merchant the whole page: the read succeeds, the good
    // review stays in the list and the bad one is recorded in left_out.
    ASSERT_TRUE(page.has_value()) << c.review << ": " << page.error().text();
    ASSERT_EQ(page->data.feedbacks.size(), 1u) << c.review;
    // Must stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(page->data.feedbacks.left_out.size(), 1u) << c.review;
    EXPECT_EQ(left_out_text("отзыв", page->data.feedbacks.left_out.front()), c.named) << c.review;
  }
}

}  // namespace
}  // namespace quillon::market
