/*
 * Checks the adapter that create_wb_adapter builds from the base address held in an environment
 * variable. A plain http address on another machine is refused with an error, while the local
 * fake's address is accepted. The second test then sends a real request through the adapter and
 * reads back what the fake recorded and which pauses the scoped fake clock was asked for.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/wb_client.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "market/wb/seller_info_fetch.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;

TEST(CreateWbAdapter, RefusesPlainHttpToAnotherMachine) {
  const testing::ScopedEnv override_base{market::wb_base_url_variable, "http://example.com"};
  const auto adapter = create_wb_adapter(nullptr);
  ASSERT_FALSE(adapter.has_value());
  EXPECT_TRUE(adapter.error().starts_with("Ошибка инициализации адаптера Wildberries: Ошибка при создании HTTP клиента: "))
      << adapter.error();
}

TEST(CreateWbAdapter, EveryRequestCarriesTheUserAgentAndGetsFourAttempts) {
  auto fake = fakes::FakeWb::start().value();
  const testing::ScopedEnv override_base{market::wb_base_url_variable, fake->base_url().c_str()};
  time::FakeClock clock{time::UtcInstant{}};
  const time::ScopedClock scoped{clock};
  // Four 503 answers match the four attempts. The three pauses between them, 1 + 2 + 3 seconds, go
  // to the fake clock, so the test does not really wait six seconds.
  ASSERT_TRUE(fake->script_json(R"({"method":"GET","role":"common","path":"/api/v1/seller-info",)"
                                R"("answers":[{"status":503,"repeat":4}]})"));

  const auto adapter = create_wb_adapter(nullptr);
  ASSERT_TRUE(adapter.has_value()) << adapter.error();
  EXPECT_EQ(adapter->client(market::HostRole::analytics).config().base_url, fake->base_url() + "/analytics");
  EXPECT_FALSE(market::fetch_seller_info(*adapter, "T").has_value());

  const auto requests = fake->requests();
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) EXPECT_EQ(request.header("User-Agent"), "Quillon/1.0");
  EXPECT_EQ(clock.pauses(), (std::vector<std::chrono::nanoseconds>{1s, 2s, 3s}));
}

}  // namespace
}  // namespace quillon
