// The three paged compliance downloads against the fake marketplace: pages scripted by `offset`,
// the pauses the fake clock recorded, and the failures that cost the whole call.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "market/wb/compliance_fetch.h"
#include "tests/market/fetch/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

// One fetcher seen from the outside: its path, a record of its kind with a given id, and the call
// answering the number of records or the error text.
struct PagedEndpoint {
  // Also the suffix of the test's name, where GoogleTest accepts letters, digits and underscores.
  std::string name;
  std::string path;
  std::function<std::string(int)> record;
  // On success the `nmId` of each record in download order, so that a test can see gaps and
  // repeats as well as the count.
  std::function<std::expected<std::vector<std::int64_t>, std::string>(const WildberriesAdapter&, std::int32_t)> fetch;
};

// Reduces the three record types to one result type, which lets the same tests run on all three
// downloads. An error passes through unchanged.
template <class Record>
std::expected<std::vector<std::int64_t>, std::string> ids_of(const PagedRecords<Record>& fetched) {
  if (!fetched) return std::unexpected(fetched.error());
  std::vector<std::int64_t> ids;
  for (const auto& record : *fetched) ids.push_back(record.nmId);
  return ids;
}

const std::string iso_from = "2024-05-01T00:00:00Z";
const std::string iso_to = "2024-05-31T00:00:00Z";

// In the record formats doubled braces are literal ones, and `{0}` puts the same id into both
// fields. The id must reach `nmId`, the field that `ids_of` reads back.
std::vector<PagedEndpoint> endpoints() {
  return {
      {"penalties", "/api/analytics/v1/measurement-penalties",
       [](int id) { return fmt::format(R"({{"dimId":{0},"nmId":{0},"dtBonus":"d","penaltyAmount":1}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_measurement_penalties(adapter, "T", iso_from, iso_to, offset));
       }},
      {"measurements", "/api/analytics/v1/warehouse-measurements",
       [](int id) { return fmt::format(R"({{"dimId":{0},"nmId":{0},"dt":"d"}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_warehouse_measurements(adapter, "T", iso_from, iso_to, offset));
       }},
      {"deductions", "/api/analytics/v1/deductions",
       [](int id) { return fmt::format(R"({{"dtBonus":"d","nmId":{},"bonusSumm":1}})", id); },
       [](const WildberriesAdapter& adapter, std::int32_t offset) {
         return ids_of(fetch_deductions(adapter, "T", iso_from, iso_to, offset));
       }},
  };
}

class CompliancePaging : public FetchTest, public ::testing::WithParamInterface<PagedEndpoint> {
 protected:
  // A page of `count` records numbered from `first`, with the total given.
  std::string page(int first, int count, int total = 0) const {
    std::vector<std::string> records;
    // `first + count` is excluded: `page(1000, 1000)` holds 1000 to 1999, following on from
    // `page(0, 1000)`. A count of 0 gives an empty `reports` array.
    for (int id = first; id < first + count; ++id) records.push_back(GetParam().record(id));
    return fmt::format(R"({{"data":{{"reports":[{}],"total":{}}}}})", fmt::join(records, ","), total);
  }

  // Scripts the answer to the request with `offset`.
  void answer_offset(std::int64_t offset, fakes::FakeAnswer answer) {
    // The page is picked by its offset alone, so a test may script pages without repeating the
    // dates and the limit.
    const auto scripted = fake().script(fakes::FakeScript{.method = "GET",
                                                          .role = "analytics",
                                                          .path = GetParam().path,
                                                          .query = "offset=" + std::to_string(offset),
                                                          .answers = {std::move(answer)}});
    ASSERT_TRUE(scripted.has_value()) << scripted.error();
  }

  auto fetch(std::int32_t first_offset = 0) { return GetParam().fetch(adapter(), first_offset); }
};

// The pairs of a raw query.
std::map<std::string, std::string> pairs_of(const std::string& query) {
  std::map<std::string, std::string> pairs;
  std::size_t start = 0;
  // Traced on `a=1&b`: the first round takes `a=1` and moves to 4, the second finds no `&`, takes
  // `b` up to the end at 5 and moves to 6, which ends the loop. An empty query gives one pair with
  // an empty key.
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    // Values stay percent-encoded, a key without `=` gets an empty value, and a repeated key keeps
    // its last one.
    pairs[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
    start = end + 1;
  }
  return pairs;
}

// 1000, 1000 and 500 records: the page below the limit of 1000 ends the download without a fourth
// request.
TEST_P(CompliancePaging, PagesUntilAShortPage) {
  answer_offset(0, ok(page(0, 1000)));
  answer_offset(1000, ok(page(1000, 1000)));
  answer_offset(2000, ok(page(2000, 500)));
  const auto fetched = fetch();
  ASSERT_TRUE(fetched.has_value()) << fetched.error();
  ASSERT_EQ(fetched->size(), 2500u);
  // The ids run from 0 without a gap, so this checks that pages are joined in order and none is
  // taken twice.
  for (std::size_t i = 0; i < fetched->size(); ++i) ASSERT_EQ((*fetched)[i], static_cast<std::int64_t>(i));
  // The pauses fall between requests: three pages take two, with none after the last.
  EXPECT_EQ(pauses(), (Pauses{70s, 70s}));

  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_THAT(sent[i].target, ::testing::StartsWith("/analytics" + GetParam().path + "?"));
    // Comparing whole maps also catches a parameter too many. The colons of the dates must arrive
    // as `%3A`.
    EXPECT_EQ(pairs_of(sent[i].query), (std::map<std::string, std::string>{{"dateFrom", "2024-05-01T00%3A00%3A00Z"},
                                                                         {"dateTo", "2024-05-31T00%3A00%3A00Z"},
                                                                         {"limit", "1000"},
                                                                         {"offset", std::to_string(i * 1000)}}));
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
  // A full last page cannot be told from a middle one, so it costs a further request and pause.
  // Ten records end the call even where `total` claims 5000.
  const std::vector<Case> cases = {
      {"full then empty", {page(0, 1000), page(0, 0)}, 1000, {70s}},
      {"total is not consulted", {page(0, 10, 5000)}, 10, {}},
      {"empty first page", {page(0, 0)}, 0, {}},
      {"an oversized page is full", {page(0, 1001), page(0, 0)}, 1001, {70s}},
  };
  for (const Case& c : cases) {
    // The reset clears scripts and the request log, but the recorded pauses keep growing, hence
    // the count taken before each case.
    fake().reset();
    const std::size_t pauses_before = pauses().size();
    // The second page is scripted at 1000 even after one of 1001 records: the offset grows by the
    // limit, not by the records received.
    for (std::size_t i = 0; i < c.pages.size(); ++i) answer_offset(static_cast<std::int64_t>(i * 1000), ok(c.pages[i]));
    const auto fetched = fetch();
    ASSERT_TRUE(fetched.has_value()) << c.name << ": " << fetched.error();
    EXPECT_EQ(fetched->size(), c.records) << c.name;
    EXPECT_EQ(requests().size(), c.pages.size()) << c.name;
    const Pauses all = pauses();
    EXPECT_EQ(Pauses(all.begin() + static_cast<std::ptrdiff_t>(pauses_before), all.end()), c.pauses) << c.name;
  }
}

// The first page's 1000 records are dropped when the second fails; the caller gets the error and
// no partial list.
TEST_P(CompliancePaging, AFailureCostsTheWholeCall) {
  answer_offset(0, ok(page(0, 1000)));
  answer_offset(1000, reply(400, R"({"title":"bad"})"));
  const auto refused = fetch();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), R"(Ошибка HTTP 400: {"title":"bad"})");

  // The earlier script for offset 0 is used up, so a new one is needed. This body has `reports` at
  // the top level, without the `data` around it.
  answer_offset(0, ok(R"({"reports":[]})"));
  const auto unparsed = fetch();
  ASSERT_FALSE(unparsed.has_value());
  EXPECT_THAT(unparsed.error(), ::testing::StartsWith("Ошибка парсинга данных: missing field `data`"));
}

// 2147483000 + 1000 is more than 2147483647, the largest 32-bit value. The full page calls for
// another, and the fetcher gives up before pausing or sending a request with a wrapped offset.
TEST_P(CompliancePaging, TheOffsetNeverWraps) {
  answer_offset(2147483000, ok(page(0, 1000)));
  const auto fetched = fetch(2147483000);
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(fetched.error(), "Слишком много страниц ответа (смещение 2147483000)");
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(pauses().empty());
}

INSTANTIATE_TEST_SUITE_P(Endpoints, CompliancePaging, ::testing::ValuesIn(endpoints()),
                         [](const auto& info) { return info.param.name; });

// The fake refuses what the marketplace refuses on these paths: no dateTo, no limit, a limit
// above 1000. The fetchers always send both.
TEST_F(FetchTest, PagedReportRoutesCheckTheirQuery) {
  // Goes below the fetchers to the plain client, the way to send a query that they would not
  // build.
  const BaseAdapter& client = adapter().client(HostRole::analytics);
  for (const char* query : {"dateFrom=a&limit=10", "dateTo=b", "dateTo=b&limit=1001"}) {
    const auto answer = client.send_with_retry(
        HttpMethod::get, host_address(HostRole::analytics) + "/api/analytics/v1/deductions?" + query, {}, {});
    ASSERT_FALSE(answer.has_value()) << query;
    EXPECT_THAT(display_text(answer.error()), ::testing::StartsWith("Ошибка HTTP 400")) << query;
  }
  // Nothing is scripted, so the route's default answer passes the query check. Its single record
  // is a short page and ends the call.
  const auto fetched = fetch_deductions(adapter(), "T", "2025-06-01T00:00:00Z", "2025-06-30T00:00:00Z");
  ASSERT_TRUE(fetched.has_value()) << fetched.error();
  EXPECT_EQ(fetched->size(), 1u);
}

}  // namespace
}  // namespace quillon::market::testing
