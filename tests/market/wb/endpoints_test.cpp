// The client's endpoint table against the marketplace's published reference: every request the
// client builds is a published method of its host, carries the method's required query parameters
// and keeps to a pace no faster than the published limit. The facts are the table that
// scripts/reference-facts takes from the published descriptions (reference/wb_published_facts.json);
// a changed copy of the endpoint table shows what the check catches.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/path_pattern.h"
#include "market/wb/endpoints.h"
#include "tests/support/system_test_support.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

struct PublishedFact {
  std::string host;
  std::string method;
  std::string path;
  std::vector<std::string> required;  // query parameters
  std::optional<std::uint64_t> interval_ms;
  std::optional<std::uint32_t> burst;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"PublishedFact", {
        field<&PublishedFact::host>("host"),
        field<&PublishedFact::method>("method"),
        field<&PublishedFact::path>("path"),
        field<&PublishedFact::required>("required"),
        field<&PublishedFact::interval_ms>("interval_ms", optional),
        field<&PublishedFact::burst>("burst", optional),
    }};
    return table;
  }
};

std::vector<PublishedFact> published_facts() {
  auto facts = json::read<std::vector<PublishedFact>>(quillon::testing::read_text(QUILLON_REFERENCE_FACTS),
                                                    json::Use::stored_data);
  EXPECT_TRUE(facts.has_value()) << facts.error().text();
  return facts.value_or(std::vector<PublishedFact>{});
}

// What the client asks for although this reference does not publish it. The seller rating of the
// feedbacks host is not described there; the finance host's detailed sales report is the one the
// finance download is built on, and the reference describes only the older realization report of
// the statistics host (whose limit the client keeps for it).
struct Unpublished {
  HostRole role;
  HttpMethod method;
  std::string_view path;
};
constexpr Unpublished unpublished[] = {
    {HostRole::feedbacks, HttpMethod::get, "/api/common/v1/rating"},
    {HostRole::finance, HttpMethod::post, "/api/finance/v1/sales-reports/detailed"},
};

bool is_listed_exception(const WbEndpoint& endpoint) {
  return std::ranges::any_of(unpublished, [&](const Unpublished& entry) {
    return entry.role == endpoint.role && entry.method == endpoint.method && entry.path == endpoint.path;
  });
}

std::string name_of(const WbEndpoint& endpoint) {
  return fmt::format("{} {} {}", method_name(endpoint.method), host_role_name(endpoint.role), endpoint.path);
}

// The fact of the endpoint's method: the same host, method and path, "{name}" matching any segment.
const PublishedFact* fact_of(const WbEndpoint& endpoint, const std::vector<PublishedFact>& facts) {
  const auto found = std::ranges::find_if(facts, [&](const PublishedFact& fact) {
    return fact.host == marketplace_address(endpoint.role) && fact.method == method_name(endpoint.method) &&
           text::path_matches(fact.path, endpoint.path);
  });
  return found == facts.end() ? nullptr : &*found;
}

// Every way in which the endpoints depart from the facts, one line each.
std::vector<std::string> reference_faults(std::span<const WbEndpoint> endpoints,
                                          const std::vector<PublishedFact>& facts) {
  std::vector<std::string> faults;
  for (const WbEndpoint& endpoint : endpoints) {
    const PublishedFact* fact = fact_of(endpoint, facts);
    if (is_listed_exception(endpoint)) {
      if (fact != nullptr) faults.push_back(name_of(endpoint) + ": published, no longer an exception");
      continue;
    }
    if (fact == nullptr) {
      faults.push_back(name_of(endpoint) + ": not published");
      continue;
    }
    for (const std::string& required : fact->required) {
      if (std::ranges::find(endpoint.query, required) == endpoint.query.end()) {
        faults.push_back(fmt::format("{}: required `{}` not sent", name_of(endpoint), required));
      }
    }
    if (!fact->interval_ms) continue;
    const auto interval_ms = std::chrono::duration_cast<std::chrono::milliseconds>(endpoint.interval).count();
    if (interval_ms < static_cast<std::int64_t>(*fact->interval_ms) || endpoint.burst > *fact->burst) {
      faults.push_back(fmt::format("{}: paced {} ms × {}, published {} ms × {}", name_of(endpoint), interval_ms,
                                   endpoint.burst, *fact->interval_ms, *fact->burst));
    }
  }
  return faults;
}

TEST(ReferenceCheck, EveryRequestOfTheClientIsPublishedWithItsParametersAndPace) {
  const auto facts = published_facts();
  ASSERT_FALSE(facts.empty());
  EXPECT_EQ(reference_faults(wb_endpoints(), facts), std::vector<std::string>{});
  // The listed exceptions are requests the client does build.
  for (const Unpublished& entry : unpublished) {
    EXPECT_TRUE(std::ranges::any_of(wb_endpoints(), [&](const WbEndpoint& endpoint) {
      return entry.role == endpoint.role && entry.method == endpoint.method && entry.path == endpoint.path;
    })) << entry.path;
  }
}

TEST(ReferenceCheck, AChangedRowOfTheTableFails) {
  constexpr std::string_view method_path = "/api/v1/analytics/warehouse-measurements";
  struct Case {
    const char* change;
    void (*apply)(WbEndpoint&);
    std::string fault;
  };
  const Case cases[] = {
      {"the penalties' old path", [](WbEndpoint& row) { row.path = "/api/analytics/v1/measurement-penalties"; },
       "GET analytics /api/analytics/v1/measurement-penalties: not published"},
      {"another host", [](WbEndpoint& row) { row.role = HostRole::statistics; },
       "GET statistics /api/v1/analytics/warehouse-measurements: not published"},
      {"another method", [](WbEndpoint& row) { row.method = HttpMethod::post; },
       "POST analytics /api/v1/analytics/warehouse-measurements: not published"},
      {"no tab", [](WbEndpoint& row) { std::erase(row.query, "tab"); },
       "GET analytics /api/v1/analytics/warehouse-measurements: required `tab` not sent"},
      {"a shorter interval", [](WbEndpoint& row) { row.interval = 6s; },
       "GET analytics /api/v1/analytics/warehouse-measurements: paced 6000 ms × 1, published 12000 ms × 1"},
      {"a larger burst", [](WbEndpoint& row) { row.burst = 5; },
       "GET analytics /api/v1/analytics/warehouse-measurements: paced 12000 ms × 5, published 12000 ms × 1"},
      {"not paced", [](WbEndpoint& row) { row.interval = 0ms; },
       "GET analytics /api/v1/analytics/warehouse-measurements: paced 0 ms × 1, published 12000 ms × 1"},
  };
  const auto facts = published_facts();
  for (const Case& c : cases) {
    std::vector<WbEndpoint> changed{wb_endpoints().begin(), wb_endpoints().end()};
    const auto row = std::ranges::find(changed, method_path, &WbEndpoint::path);
    ASSERT_NE(row, changed.end());
    c.apply(*row);
    EXPECT_EQ(reference_faults(changed, facts), std::vector<std::string>{c.fault}) << c.change;
  }
}

TEST(ReferenceCheck, AnExceptionThatGetsPublishedFails) {
  auto facts = published_facts();
  facts.push_back({.host = "https://feedbacks-api.wildberries.ru", .method = "GET", .path = "/api/common/v1/rating",
                   .required = {}, .interval_ms = 333, .burst = 6});
  EXPECT_EQ(reference_faults(wb_endpoints(), facts),
            std::vector<std::string>{"GET feedbacks /api/common/v1/rating: published, no longer an exception"});
}

}  // namespace
}  // namespace quillon::market
