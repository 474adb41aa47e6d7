/*
 * Checks the antifraud and goods labeling downloads: the query and token they send, and whether an
 * answer becomes a record, a record with entries left out, or an error. Answers scripted for one
 * path are used up in order by the calls that follow, so in the second test the calls and the
 * script must be changed together. The number of requests tells which failures are tried again: a
 * body that is not complete JSON is, a well-formed answer of the wrong shape is not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market/wb/compliance_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

class ComplianceFetch : public FetchTest {
 protected:
  void answer_antifraud(std::vector<fakes::FakeAnswer> answers) {
    answer("GET", "analytics", "/api/v1/analytics/antifraud-details", std::move(answers));
  }
};

TEST_F(ComplianceFetch, QueriesAndHeaders) {
  // Without a date the target ends at the path, with no "?" and no empty "date=".
  ASSERT_TRUE(fetch_antifraud_details(adapter(), "T", std::nullopt).has_value());
  ASSERT_TRUE(fetch_antifraud_details(adapter(), "T", "2025-03-05").has_value());
  const auto labels = fetch_goods_labeling(adapter(), "T", "a:b", "2025-03-07");
  ASSERT_TRUE(labels.has_value()) << debug_form(labels.error());
  EXPECT_EQ(labels->report.size(), 1u);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target, "/analytics/api/v1/analytics/antifraud-details");
  EXPECT_EQ(sent[1].target, "/analytics/api/v1/analytics/antifraud-details?date=2025-03-05");
  // The colon is percent-encoded as %3A, and "a:b" shows that the dates are passed on as text
  // without being checked as dates.
  EXPECT_EQ(sent[2].target, "/analytics/api/v1/analytics/goods-labeling?dateFrom=a%3Ab&dateTo=2025-03-07");
  for (const auto& request : sent) EXPECT_EQ(request.header("Authorization"), "T");
  EXPECT_TRUE(out_lines().empty());
  EXPECT_TRUE(err_lines().empty());
}

TEST_F(ComplianceFetch, AnswersAreReadWhole) {
  // A well-formed answer that is not the record is asked once; an empty body on every try. An
  // order that does not read is left out of its answer.
  answer_antifraud({ok("{}"), ok(R"({"details":[{"nmID":1,"sum":150,"dateFrom":"a","dateTo":"b"}]})"),
                    ok(R"({"details":null})"), on_every_try(reply(204)),
                    ok(R"({"details":[{"nmID":"1","sum":1,"dateFrom":"a","dateTo":"b"}]})"), ok(R"({"details":5})")});
  // A missing "details" key reads as an empty list, while an explicit null, the third answer, is a
  // failure.
  const auto empty = fetch_antifraud_details(adapter(), "T", std::nullopt);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->details.empty());

  const auto one = fetch_antifraud_details(adapter(), "T", std::nullopt);
  ASSERT_TRUE(one.has_value()) << debug_form(one.error());
  ASSERT_EQ(one->details.size(), 1u);
  EXPECT_EQ(one->details[0].sum, 150.0);
  EXPECT_EQ(one->details[0].currency, std::nullopt);

  const struct {
    const char* failure;
    // Tells which error to expect: NotTheRecord for valid JSON of the wrong shape, Parse for text
    // that ends too early. Each row is checked for the one and against the other.
    bool well_formed;
  } failures[] = {{"details: ожидался список (invalid type: null", true},
                  {"EOF while parsing a value", false}};
  // The rows must stand in the order of the scripted answers, the null first and then the empty
  // body.
  for (const auto& [failure, well_formed] : failures) {
    const auto bad = fetch_antifraud_details(adapter(), "T", std::nullopt);
    ASSERT_FALSE(bad.has_value()) << failure;
    EXPECT_EQ(bad.error().as<MarketplaceError::NotTheRecord>() != nullptr, well_formed) << debug_form(bad.error());
    EXPECT_EQ(bad.error().as<MarketplaceError::Parse>() != nullptr, !well_formed) << debug_form(bad.error());
    EXPECT_THAT(display_text(bad.error()), ::testing::HasSubstr(failure));
  }
  const auto left_out = fetch_antifraud_details(adapter(), "T", std::nullopt);
  ASSERT_TRUE(left_out.has_value()) << debug_form(left_out.error());
  EXPECT_TRUE(left_out->details.empty());
  ASSERT_EQ(left_out->details.left_out.size(), 1u);
  // The path starts at the entry that was refused, not at the answer, so it is "nmID" with no
  // "details" before it.
  EXPECT_EQ(left_out->details.left_out.front().error.path, "nmID");
  const auto not_a_list = fetch_antifraud_details(adapter(), "T", std::nullopt);
  ASSERT_FALSE(not_a_list.has_value());
  EXPECT_THAT(display_text(not_a_list.error()), ::testing::HasSubstr("details: ожидался список (invalid type: integer"));
  // Two answers that read, one null, four tries of the empty body, one with an entry left out and
  // one that is no list: nine requests.
  EXPECT_EQ(requests().size(), 2u + 1u + 4u + 1u + 1u);
  EXPECT_TRUE(out_lines().empty());

  answer("GET", "analytics", "/api/v1/analytics/goods-labeling", {ok("{}"), ok(R"({"report":null})")});
  // Labels follow the same rule as the details: no "report" key is an empty report, a null one is
  // an error.
  const auto no_labels = fetch_goods_labeling(adapter(), "T", "a", "b");
  ASSERT_TRUE(no_labels.has_value());
  EXPECT_TRUE(no_labels->report.empty());
  const auto null_labels = fetch_goods_labeling(adapter(), "T", "a", "b");
  ASSERT_FALSE(null_labels.has_value());
  EXPECT_NE(null_labels.error().as<MarketplaceError::NotTheRecord>(), nullptr) << debug_form(null_labels.error());
}

}  // namespace
}  // namespace quillon::market::testing
