// The three paged compliance downloads against the fake marketplace: pages scripted by `offset`,
// the pauses the fake clock recorded, the failures that cost the whole call, the fake's refusals
// and the published examples it answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "market/wb/compliance_fetch.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

// One fetcher seen from the outside: its path and the `tab` that picks its report there (none for
// the deductions), the key of its page's total, a record of its kind with a given id, and the call
// answering the number of records or the error text.
struct PagedEndpoint {
  // Used as the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  std::string name;
  std::string path;
  std::optional<std::string> tab;
  std::string total_key;
  std::function<std::string(int)> record;
  // The token and the dates are fixed inside each call, so a test chooses only the first offset.
  // Records are reduced to their ids and errors to text, which gives the three different record
  // types one common signature.
  std::function<std::expected<std::vector<std::int64_t>, std::string>(const WildberriesAdapter&, std::int32_t)> fetch;
};

template <class Record>
std::expected<std::vector<std::int64_t>, std::string> ids_of(const PagedRecords<Record>& fetched) {
  if (!fetched) return std::unexpected(fetched.error());
  std::vector<std::int64_t> ids;
  // Wrapping nmId in an optional lets one template serve records whether the field is a plain
  // integer or an optional one; a missing id becomes 0.
  for (const auto& record : *fetched) ids.push_back(std::optional<std::int64_t>(record.nmId).value_or(0));
  return ids;
}

const std::string iso_from = "2024-05-01T00:00:00Z";
const std::string iso_to = "2024-05-31T00:00:00Z";

// In the record texts the doubled braces are how fmt writes a literal brace, and {0} puts the same
// id into both dimId and nmId. Only the fields given here are filled; the rest stay at what the
// reader does with an absent key.
std::vector<PagedEndpoint> endpoints() {
  return {
      {"penalties", "/api/v1/analytics/warehouse-measurements", "penalty", "totalCount",
       [](int id) { return fmt::format(R"({{"dimId":{0},"nmId":{0},"dtBonus":"d","penaltyAmount":1}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_measurement_penalties(adapter, "T", iso_from, iso_to, offset));
       }},
      {"measurements", "/api/v1/analytics/warehouse-measurements", "measurement", "totalCount",
       [](int id) { return fmt::format(R"({{"dimId":{0},"nmId":{0},"dt":"d"}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_warehouse_measurements(adapter, "T", iso_from, iso_to, offset));
       }},
      {"deductions", "/api/analytics/v1/deductions", std::nullopt, "total",
       [](int id) { return fmt::format(R"({{"dtBonus":"d","nmId":{},"bonusSumm":1}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_deductions(adapter, "T", iso_from, iso_to, offset));
       }},
  };
}

// Each TEST_P below runs once for every entry of endpoints(), with GetParam() giving the entry in
// use.
class CompliancePaging : public FetchTest, public ::testing::WithParamInterface<PagedEndpoint> {
 protected:
  // A page of `count` records numbered from `first`, with the total given.
  std::string page(int first, int count, int total = 0) const {
    // A count of 0 gives an empty "reports" list, which is a valid last page. The total defaults
    // to 0 even for full pages, so a fetcher that relied on it would stop too early and fail the
    // tests.
    std::vector<std::string> records;
    for (int id = first; id < first + count; ++id) records.push_back(GetParam().record(id));
    return fmt::format(R"({{"data":{{"reports":[{}],"{}":{}}}}})", fmt::join(records, ","), GetParam().total_key,
                       total);
  }

  // Scripts the answer to the request with `offset` (and the fetcher's `tab`).
  void answer_offset(std::int64_t offset, fakes::FakeAnswer answer) {
    // Only the offset and the tab are scripted, although the real request also carries dates and a
    // limit: the fake matches on the pairs named here. The tab is needed because penalties and
    // measurements share one path.
    std::string query = "offset=" + std::to_string(offset);
    if (GetParam().tab) query += "&tab=" + *GetParam().tab;
    const auto scripted = fake().script(fakes::FakeScript{.method = "GET",
                                                          .role = "analytics",
                                                          .path = GetParam().path,
                                                          .query = std::move(query),
                                                          .answers = {std::move(answer)}});
    // ASSERT in a helper returns from the helper only; the test goes on, already marked as failed.
    ASSERT_TRUE(scripted.has_value()) << scripted.error();
  }

  auto fetch(std::int32_t first_offset = 0) { return GetParam().fetch(adapter(), first_offset); }
};

// The pairs of a raw query.
std::map<std::string, std::string> pairs_of(const std::string& query) {
  // Splits at "&" and then at the first "=": "a=1&b" gives a with "1" and b with "". Values stay
  // percent-encoded, and a repeated key keeps its last value.
  std::map<std::string, std::string> pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    // For the last pair find gives npos, and min turns that into the length; start then becomes
    // length + 1 and ends the loop.
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    pairs[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
    start = end + 1;
  }
  return pairs;
}

TEST_P(CompliancePaging, PagesUntilAShortPage) {
  answer_offset(0, ok(page(0, 1000)));
  answer_offset(1000, ok(page(1000, 1000)));
  answer_offset(2000, ok(page(2000, 500)));
  // Two full pages and one of 500 make three requests and 2500 records. The pauses lie between
  // requests, so there are two and none after the short page.
  const auto fetched = fetch();
  ASSERT_TRUE(fetched.has_value()) << fetched.error();
  ASSERT_EQ(fetched->size(), 2500u);
  // Checks the order as well as the number: a page that was skipped, repeated or swapped shows at
  // the first id that differs from its index. ASSERT stops there instead of reporting every later
  // record.
  for (std::size_t i = 0; i < fetched->size(); ++i) ASSERT_EQ((*fetched)[i], static_cast<std::int64_t>(i));
  EXPECT_EQ(pauses(), (Pauses{70s, 70s}));

  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_THAT(sent[i].target, ::testing::StartsWith("/analytics" + GetParam().path + "?"));
    std::map<std::string, std::string> wanted{{"dateFrom", "2024-05-01T00%3A00%3A00Z"},
                                              {"dateTo", "2024-05-31T00%3A00%3A00Z"},
                                              {"limit", "1000"},
                                              {"offset", std::to_string(i * 1000)}};
    if (GetParam().tab) wanted.emplace("tab", *GetParam().tab);
    // Compares the whole map, so a parameter too many fails just like a missing one, while their
    // order in the query does not matter.
    EXPECT_EQ(pairs_of(sent[i].query), wanted);
    EXPECT_EQ(sent[i].header("Authorization"), "T");
    EXPECT_EQ(sent[i].header("Content-Type"), "application/json");
  }
  EXPECT_TRUE(out_lines().empty());
}

TEST_P(CompliancePaging, PageCountsThatEndTheCall) {
  struct Case {
    std::string name;
    std::vector<std::string> pages;
    std::size_t records;
    Pauses pauses;
  };
  // A page is the last when it holds fewer than 1000 records. A download of exactly 1000 therefore
  // needs a second, empty page, and a total of 5000 does not make a page of 10 go on. After 1001
  // records the next offset is still 1000: it grows by the limit, not by what came.
  const std::vector<Case> cases = {
      {"full then empty", {page(0, 1000), page(0, 0)}, 1000, {70s}},
      {"total is not consulted", {page(0, 10, 5000)}, 10, {}},
      {"empty first page", {page(0, 0)}, 0, {}},
      {"an oversized page is full", {page(0, 1001), page(0, 0)}, 1001, {70s}},
  };
  for (const Case& c : cases) {
    fake().reset();
    // The reset clears the scripts and the recorded requests but not the pauses, which pile up on
    // the clock from case to case; the number so far marks where this case's own begin.
    const std::size_t pauses_before = pauses().size();
    for (std::size_t i = 0; i < c.pages.size(); ++i) answer_offset(static_cast<std::int64_t>(i * 1000), ok(c.pages[i]));
    const auto fetched = fetch();
    ASSERT_TRUE(fetched.has_value()) << c.name << ": " << fetched.error();
    EXPECT_EQ(fetched->size(), c.records) << c.name;
    EXPECT_EQ(requests().size(), c.pages.size()) << c.name;
    const Pauses all = pauses();
    EXPECT_EQ(Pauses(all.begin() + static_cast<std::ptrdiff_t>(pauses_before), all.end()), c.pauses) << c.name;
  }
}

TEST_P(CompliancePaging, AFailureCostsTheWholeCall) {
  // The first page reads well and is full, so a second is asked for. When that fails the caller
  // gets only the error, not the 1000 records already read. The error text takes the "title" out
  // of the body.
  answer_offset(0, ok(page(0, 1000)));
  answer_offset(1000, reply(400, R"({"title":"bad"})"));
  const auto refused = fetch();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Ошибка HTTP 400: bad");

  // There is no reset in between, so the next check counts from here. The new answer for offset 0
  // replaces the page scripted above.
  const std::size_t asked = requests().size();
  answer_offset(0, ok(R"({"reports":[]})"));
  const auto unparsed = fetch();
  ASSERT_FALSE(unparsed.has_value());
  EXPECT_THAT(unparsed.error(), ::testing::StartsWith("Ошибка парсинга данных: data: поле отсутствует (missing field `data`"));
  EXPECT_EQ(requests().size(), asked + 1);  // the same page would come back
}

TEST_P(CompliancePaging, TheOffsetNeverWraps) {
  // The next offset would be 2147483000 + 1000 = 2147484000, which is 353 above the largest 32-bit
  // signed value. The page must be full, since a short one would end the call before a next offset
  // is needed. The error comes before the pause and names the offset of the page just read.
  answer_offset(2147483000, ok(page(0, 1000)));
  const auto fetched = fetch(2147483000);
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(fetched.error(), "Слишком много страниц ответа (смещение 2147483000)");
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(pauses().empty());
}

INSTANTIATE_TEST_SUITE_P(Endpoints, CompliancePaging, ::testing::ValuesIn(endpoints()),
                         [](const auto& info) { return info.param.name; });

// Requests built by hand that the operations never send: the after-test check of the endpoint
// table does not apply.
class HandBuiltRequests : public FetchTest {
 protected:
  void TearDown() override {}
};

// The fake refuses what the marketplace refuses on these paths: no dateTo, no limit, a limit
// above 1000, no known `tab` of the penalties' and measurements' method; the paths that the
// marketplace does not publish are not found. The fetchers always send what is needed.
TEST_F(HandBuiltRequests, PagedReportRoutesCheckTheirQuery) {
  // Goes past the fetchers to the client of the analytics host, because the fetchers cannot be
  // made to leave out a parameter.
  const BaseAdapter& client = adapter().client(HostRole::analytics);
  struct Case {
    const char* target;
    const char* answer;
  };
  // Each row breaks one rule and is otherwise complete, so a refusal points to that rule: in the
  // first the dateTo is missing, in the third the limit is one above 1000.
  const Case cases[] = {
      {"/api/analytics/v1/deductions?dateFrom=a&limit=10", "Ошибка HTTP 400"},
      {"/api/analytics/v1/deductions?dateTo=b", "Ошибка HTTP 400"},
      {"/api/analytics/v1/deductions?dateTo=b&limit=1001", "Ошибка HTTP 400"},
      {"/api/v1/analytics/warehouse-measurements?tab=penalty&limit=10", "Ошибка HTTP 400"},
      {"/api/v1/analytics/warehouse-measurements?tab=measurement&dateTo=b&limit=1001", "Ошибка HTTP 400"},
      {"/api/v1/analytics/warehouse-measurements?dateTo=b&limit=10", "Ошибка HTTP 400"},
      {"/api/v1/analytics/warehouse-measurements?tab=fine&dateTo=b&limit=10", "Ошибка HTTP 400"},
      {"/api/analytics/v1/measurement-penalties?dateTo=b&limit=10", "Ошибка HTTP 404"},
      {"/api/analytics/v1/warehouse-measurements?dateTo=b&limit=10", "Ошибка HTTP 404"},
  };
  for (const Case& c : cases) {
    const auto answer = client.send_with_retry(HttpMethod::get, host_address(HostRole::analytics) + c.target, {}, {});
    ASSERT_FALSE(answer.has_value()) << c.target;
    // Compares only the start of the text, up to the status; the reason that the fake adds after
    // it is free to change.
    EXPECT_THAT(display_text(answer.error()), ::testing::StartsWith(c.answer)) << c.target;
  }
}

// The published examples, as the fake answers them.
TEST_F(FetchTest, TheReportsReadThePublishedExamples) {
  // The offset is left to its default here. Three records are a short page, so the call ends after
  // one request.
  const auto penalties = fetch_measurement_penalties(adapter(), "T", "2025-06-01T00:00:00Z", "2025-06-30T00:00:00Z");
  ASSERT_TRUE(penalties.has_value()) << penalties.error();
  ASSERT_EQ(penalties->size(), 3u);
  const WBMeasurementPenalty& penalty = penalties->front();
  EXPECT_EQ(penalty.dimId, 98151405);
  // This id does not fit into 32 bits, so it would catch a field narrowed to a smaller integer.
  EXPECT_EQ(penalty.nmId, 9234567890);
  EXPECT_EQ(penalty.subjectName, "Костюмы спортивные");
  EXPECT_EQ(penalty.prcOver, 130.71);
  EXPECT_EQ(penalty.widthSup, 30);
  EXPECT_EQ(penalty.photoUrls.size(), 3u);
  EXPECT_EQ(penalty.dtBonus, "2025-06-02T00:00:00Z");
  EXPECT_EQ(penalty.isValidDt, "2025-05-29T13:35:57Z");
  EXPECT_EQ(penalty.reversalAmount, 0.0);
  EXPECT_EQ(penalty.penaltyAmount, 449.83);

  const auto measurements = fetch_warehouse_measurements(adapter(), "T", "2025-04-01T00:00:00Z", "2025-06-30T00:00:00Z");
  ASSERT_TRUE(measurements.has_value()) << measurements.error();
  ASSERT_EQ(measurements->size(), 2u);
  const WBWarehouseMeasurement& measurement = measurements->back();
  EXPECT_EQ(measurement.dimId, 86840305);
  // An empty name in the answer stays an empty string and is not treated as missing.
  EXPECT_EQ(measurement.subjectName, "");
  EXPECT_EQ(measurement.volume, 39.2);
  EXPECT_EQ(measurement.width, 66);
  EXPECT_EQ(measurement.photoUrls.size(), 3u);
  EXPECT_EQ(measurement.dt, "2025-04-01T00:06:00Z");

  const auto deductions = fetch_deductions(adapter(), "T", "2025-06-01T00:00:00Z", "2025-06-30T00:00:00Z");
  ASSERT_TRUE(deductions.has_value()) << deductions.error();
  EXPECT_EQ(deductions->size(), 1u);
}

}  // namespace
}  // namespace quillon::market::testing
