/*
 * Checks the request limiter on a fake clock, first by itself and then inside host clients, each
 * of which keeps its own window. A wait costs no real time: the fake clock records the pause and
 * moves forward by it, so the tests compare exact lengths.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "market/http/rate_limiter.h"
#include "tests/market/market_test_support.h"

namespace quillon::market::testing {
namespace {

TEST(RateLimiter, SixtyFirstRequestWaitsForTheFirstToLeaveTheWindow) {
  time::FakeClock clock{fake_start};
  const time::ScopedClock scoped{clock};
  const auto t0 = clock.monotonic_now();
  RateLimiter limiter;
  for (int i = 0; i < 60; ++i) limiter.take_slot();
  EXPECT_TRUE(clock.pauses().empty());

  // All sixty slots were taken at t0, so at t0 + 10s the window is still full. The oldest leaves
  // it at t0 + 60s, which makes the wait 60 - 10 = 50s.
  clock.advance(10s);
  limiter.take_slot();
  EXPECT_EQ(clock.pauses(), (Pauses{50s}));
  EXPECT_EQ(clock.monotonic_now(), t0 + 60s);
  EXPECT_EQ(limiter.recorded().back(), t0 + 60s);

  limiter.take_slot();
  EXPECT_EQ(clock.pauses(), (Pauses{50s}));
  // The sixty entries of t0 have left the window by now, so only the two slots taken at t0 + 60s
  // are still recorded.
  EXPECT_EQ(limiter.recorded(), (std::vector<time::MonotonicInstant>{t0 + 60s, t0 + 60s}));
}

class RateLimitedClients : public MarketTest {
 protected:
  static void send(const BaseAdapter& adapter, int count) {
    for (int i = 0; i < count; ++i) {
      // A failed ASSERT returns from this helper only; the test that called it goes on.
      ASSERT_TRUE(adapter.send_with_retry(HttpMethod::get, host_address(HostRole::common) + "/api/v1/seller-info", {}));
    }
  }
};

TEST_F(RateLimitedClients, WithoutLimiterNothingWaits) {
  auto config = default_config();
  config.rate_limit_enabled = false;
  const BaseAdapter adapter = client(HostRole::common, config);
  EXPECT_EQ(adapter.rate_limiter(), nullptr);
  send(adapter, 100);
  EXPECT_TRUE(pauses().empty());
}

TEST_F(RateLimitedClients, EachClientKeepsItsOwnWindow) {
  const BaseAdapter first = client();
  const BaseAdapter second = client();
  send(first, 60);
  send(second, 60);
  EXPECT_TRUE(pauses().empty());
  // The earlier sends did not move the clock, so the 61st request of this client waits the full
  // 60s.
  send(first, 1);
  EXPECT_EQ(pauses(), (Pauses{60s}));
}

// Requests in flight at once on one client each get their own transfer; the limiter counts them all.
TEST_F(RateLimitedClients, ConcurrentRequestsShareOneClient) {
  const BaseAdapter shared = client();
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) senders.emplace_back([&shared] { send(shared, 10); });
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(fake().requests().size(), 80u);
}

}  // namespace
}  // namespace quillon::market::testing
