// The published per-endpoint limits: the bucket's waits, buckets shared across clients and kept
// after them, the table against the fake's limits.json, and the enforcing fake, which bites an
// unpaced client and lets the paced ones through, one client or one per command.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "market/http/curl_transport.h"
#include "market/http/endpoint_limits.h"
#include "market/wb/published_limits.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/fakes/fake_wb/limits.h"
#include "tests/market/market_test_support.h"

namespace quillon::market::testing {
namespace {

EndpointLimit limit(std::string scope, std::string path, std::chrono::nanoseconds interval, std::uint32_t burst) {
  return EndpointLimit{.scope = std::move(scope), .method = HttpMethod::get, .path = std::move(path),
                       .interval = interval, .burst = burst};
}

TEST(EndpointLimits, BucketOfBurstRefilledOnePerInterval) {
  struct Case {
    const char* name;
    std::uint32_t burst;
    std::chrono::seconds interval;
    std::vector<std::chrono::seconds> gaps;  // clock advanced before each request
    Pauses waits;
  };
  const Case cases[] = {
      {"burst passes at once, the next waits an interval", 3, 20s, {0s, 0s, 0s, 0s}, {20s}},
      {"one a minute", 1, 60s, {0s, 0s, 0s}, {60s, 60s}},
      {"time that passed counts", 1, 60s, {0s, 45s}, {15s}},
      {"a full bucket does not grow past its burst", 2, 10s, {0s, 100s, 0s, 0s}, {10s}},
  };
  for (const Case& c : cases) {
    time::FakeClock clock{fake_start};
    const time::ScopedClock scoped{clock};
    const EndpointLimits limits{{limit("case", "/one", c.interval, c.burst)}};
    for (const auto gap : c.gaps) {
      clock.advance(gap);
      limits.take_slot(HttpMethod::get, "/one");
    }
    EXPECT_EQ(clock.pauses(), c.waits) << c.name;
  }
}

// The marketplace counts a request when it arrives, which may be as late as its answer.
TEST(EndpointLimits, AnsweredRequestCountsFromItsAnswer) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  const EndpointLimits limits{{limit("slow", "/one", 60s, 1)}};
  const EndpointLimit* taken = limits.take_slot(HttpMethod::get, "/one");
  ASSERT_NE(taken, nullptr);
  clock.advance(3s);  // on the way
  limits.answered(taken);
  limits.take_slot(HttpMethod::get, "/one");
  EXPECT_EQ(clock.pauses(), (Pauses{60s}));
  EXPECT_EQ(limits.take_slot(HttpMethod::get, "/other"), nullptr);
}

// A refusal names the marketplace's own count, shorter or longer than the bucket's; with a burst
// only one request has room at its end.
TEST(EndpointLimits, ARefusalSetsTheRoomTheMarketplaceNamed) {
  struct Case {
    std::uint32_t burst;
    std::chrono::seconds room_in;
    Pauses waits;  // of the two requests after the refusal
  };
  const Case cases[] = {{1, 20s, {20s, 60s}}, {1, 90s, {90s, 60s}}, {3, 20s, {20s, 60s}}};
  for (const Case& c : cases) {
    time::FakeClock clock{fake_start};
    const time::ScopedClock scoped{clock};
    const EndpointLimits limits{{limit("refused", "/one", 60s, c.burst)}};
    const EndpointLimit* taken = limits.take_slot(HttpMethod::get, "/one");
    limits.answered(taken);
    limits.refused(taken, c.room_in);
    limits.take_slot(HttpMethod::get, "/one");
    limits.take_slot(HttpMethod::get, "/one");
    EXPECT_EQ(clock.pauses(), c.waits) << c.burst << " " << c.room_in.count();
  }
}

TEST(EndpointLimits, TablesNamingOneEndpointShareItsBucket) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  const EndpointLimits foreground{{limit("shared", "/tasks/{id}/status", 5s, 1)}};
  const EndpointLimits background{{limit("shared", "/tasks/{id}/status", 5s, 1)}};
  const EndpointLimits other_host{{limit("elsewhere", "/tasks/{id}/status", 5s, 1)}};
  foreground.take_slot(HttpMethod::get, "/tasks/7/status");
  other_host.take_slot(HttpMethod::get, "/tasks/7/status");
  EXPECT_TRUE(clock.pauses().empty());
  background.take_slot(HttpMethod::get, "/tasks/8/status");
  EXPECT_EQ(clock.pauses(), (Pauses{5s}));
  // Neither another method nor another path is paced here.
  foreground.take_slot(HttpMethod::post, "/tasks/7/status");
  foreground.take_slot(HttpMethod::get, "/tasks/7/download");
  EXPECT_EQ(clock.pauses(), (Pauses{5s}));
}

// A command's client is dropped with it; the next command's client finds the bucket as it was.
TEST(EndpointLimits, ABucketOutlivesTheTablesThatUsedIt) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  {
    const EndpointLimits first_command{{limit("outlived", "/one", 60s, 1)}};
    first_command.answered(first_command.take_slot(HttpMethod::get, "/one"));
  }
  clock.advance(35s);
  const EndpointLimits next_command{{limit("outlived", "/one", 60s, 1)}};
  next_command.take_slot(HttpMethod::get, "/one");
  EXPECT_EQ(clock.pauses(), (Pauses{25s}));
}

TEST(EndpointLimits, ASlotWithinAWaitIsTakenOnlyWhenTheBucketHasRoomByThen) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  const EndpointLimits limits{{limit("within", "/one", 60s, 1)}};
  using Slot = EndpointLimits::ReservedSlot;
  const auto first = limits.take_slot_within(HttpMethod::get, "/one", 0s);
  ASSERT_TRUE(first.has_value());
  ASSERT_NE(first->limit, nullptr);
  EXPECT_EQ(first->wait, 0s);
  limits.answered(first->limit);
  clock.advance(20s);
  EXPECT_EQ(limits.take_slot_within(HttpMethod::get, "/one", 0s), std::unexpected(std::chrono::nanoseconds{40s}));
  EXPECT_EQ(limits.take_slot_within(HttpMethod::get, "/one", 39s), std::unexpected(std::chrono::nanoseconds{40s}));
  // The refusals took nothing: within 40 s the request is taken, to go out when its wait is done;
  // the caller pauses, not the bucket.
  EXPECT_EQ(limits.take_slot_within(HttpMethod::get, "/one", 40s), (Slot{first->limit, 40s}));
  EXPECT_EQ(limits.take_slot_within(HttpMethod::get, "/one", 60s), std::unexpected(std::chrono::nanoseconds{100s}));
  EXPECT_EQ(limits.take_slot_within(HttpMethod::get, "/other", 0s), Slot{});
  EXPECT_TRUE(clock.pauses().empty());
}

// The feedbacks category: one limit for every method of the category, lists and answers alike.
TEST(EndpointLimits, ACategoryIsOneBucketForAllItsMethods) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  const EndpointLimits limits{published_limits(HostRole::feedbacks)};
  for (int i = 0; i < 3; ++i) {
    limits.take_slot(HttpMethod::get, "/api/v1/feedbacks");
    limits.take_slot(HttpMethod::get, "/api/v1/questions");
  }
  EXPECT_TRUE(clock.pauses().empty());
  limits.take_slot(HttpMethod::post, "/api/v1/feedbacks/answer");
  EXPECT_EQ(clock.pauses(), (Pauses{333ms}));
}

TEST(EndpointLimits, PublishedTableIsTheFakesTable) {
  const auto fake_table = fakes::FakeLimits::read_table(fakes::default_wb_fixtures() / "limits.json");
  ASSERT_TRUE(fake_table.has_value()) << fake_table.error();
  std::vector<std::string> published;
  for (const EndpointLimit& entry : all_published_limits()) {
    published.push_back(entry.scope + " " + std::string{method_name(entry.method)} + " " + entry.path + " " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(entry.interval).count()) +
                        " " + std::to_string(entry.burst) + " " + entry.category);
  }
  std::vector<std::string> enforced;
  for (const fakes::FakeLimit& entry : *fake_table) {
    enforced.push_back(entry.role + " " + entry.method + " " + entry.path + " " + std::to_string(entry.interval_ms) +
                       " " + std::to_string(entry.burst) + " " + entry.category);
  }
  std::ranges::sort(published);
  std::ranges::sort(enforced);
  EXPECT_EQ(published, enforced);
}

class EnforcingFake : public ::testing::Test {
 protected:
  EnforcingFake()
      : fake_(fakes::FakeWb::start({.limits = fakes::FakeLimits::read_table(fakes::default_wb_fixtures() / "limits.json").value()})
                  .value()),
        wb_override_(wb_base_url_variable, fake_->base_url().c_str()) {}

  // Three task downloads of paid storage (one a minute), as the report loop asks for them; with
  // `client_per_download` each from a client of its own, as successive commands build them.
  std::vector<int> download_three(bool paced, bool client_per_download = false) {
    ClientConfig config = default_config();
    config.endpoint_pacing = paced;
    std::optional<WildberriesAdapter> adapter;
    for (int i = 0; i < 3; ++i) {
      if (!adapter || client_per_download) adapter.emplace(new_wildberries_adapter(config).value());
      clock_.advance(5s);
      (void)adapter->client(HostRole::analytics)
          .send_with_retry(HttpMethod::get,
                           host_address(HostRole::analytics) + "/api/v1/paid_storage/tasks/t" + std::to_string(i) +
                               "/download",
                           {{"Authorization", "T"}});
    }
    std::vector<int> statuses;
    for (const auto& request : fake_->requests()) statuses.push_back(request.status);
    return statuses;
  }

  time::FakeClock clock_{fake_start};
  time::ScopedClock scoped_{clock_};
  console::Capture console_;
  std::unique_ptr<fakes::FakeWb> fake_;
  quillon::testing::ScopedEnv wb_override_;
};

TEST_F(EnforcingFake, UnpacedClientGetsThePublished429) {
  const auto statuses = download_three(false);
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[1], 429);
  // The client waited out the 429 answers by its own retry pauses of 20 s × attempt.
  EXPECT_EQ(clock_.pauses(), (Pauses{20s, 40s, 20s, 40s}));
}

TEST_F(EnforcingFake, PacedClientIsNeverRefused) {
  EXPECT_EQ(download_three(true), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(clock_.pauses(), (Pauses{55s, 55s}));
  // The fake's log holds the arrivals one minute apart.
  const auto requests = fake_->requests();
  EXPECT_EQ(requests[1].at_ms - requests[0].at_ms, 60'000);
  EXPECT_EQ(requests[2].at_ms - requests[1].at_ms, 60'000);
}

TEST_F(EnforcingFake, PacedClientsOfSuccessiveCommandsAreNeverRefused) {
  EXPECT_EQ(download_three(true, true), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(clock_.pauses(), (Pauses{55s, 55s}));
}

TEST_F(EnforcingFake, RefusalCarriesTheRateLimitHeadersAndTakesNothing) {
  const auto transport = CurlTransport::create({.user_agent = "test", .timeout = 5s}).value();
  const HttpRequest fullstats{.method = HttpMethod::get, .url = host_address(HostRole::advert) + "/adv/v3/fullstats",
                              .headers = {}, .body = {}};
  EXPECT_EQ(transport->perform(fullstats).value().status, 200);
  clock_.advance(5s);
  const HttpResponse refused = transport->perform(fullstats).value();
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, quillon::testing::read_text(fakes::default_wb_fixtures() / "errors" / "429.json"));
  const auto header = [&](std::string_view name) {
    for (const auto& [key, value] : refused.headers) {
      if (same_header_name(key, name)) return value;
    }
    return std::string{};
  };
  EXPECT_EQ(header("X-Ratelimit-Retry"), "15");
  EXPECT_EQ(header("X-Ratelimit-Limit"), "1");
  EXPECT_EQ(header("X-Ratelimit-Reset"), "15");
  // The refusal took nothing: 15 s after the first request the next is taken.
  clock_.advance(15s);
  EXPECT_EQ(transport->perform(fullstats).value().status, 200);
  EXPECT_EQ(fake_->requests().back().status, 200);
}

}  // namespace
}  // namespace quillon::market::testing
