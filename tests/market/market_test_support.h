#pragma once
// What the marketplace client's tests share: a fake marketplace on loopback that every host role
// points at, a fake clock that records every pause, and the console lines captured.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/time/fake_clock.h"
#include "market/http/base_adapter.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::market::testing {

using namespace std::chrono_literals;

inline const time::UtcInstant fake_start = time::UtcInstant{std::chrono::sys_days{std::chrono::year{2025} / 3 / 12}} + 10h;

// The settings the application gives every host client.
inline ClientConfig default_config() {
  return ClientConfig{.base_url = {}, .user_agent = "Quillon/1.0", .timeout_secs = 30, .retry_delay_ms = 1000,
                      .max_retries = 3, .rate_limit_enabled = true};
}

class MarketTest : public ::testing::Test {
 protected:
  MarketTest()
      : fake_(fakes::FakeWb::start().value()), wb_override_(wb_base_url_variable, fake_->base_url().c_str()) {}

  fakes::FakeWb& fake() { return *fake_; }

  // A host client of role `role` with the default settings, pointed at the fake.
  BaseAdapter client(HostRole role = HostRole::common, ClientConfig config = default_config()) {
    config.base_url = host_address(role);
    return create_base_adapter(std::move(config)).value();
  }

  void script(const std::string& json) { ASSERT_TRUE(fake().script_json(json).has_value()) << json; }

  std::vector<std::chrono::nanoseconds> pauses() const { return clock_.pauses(); }
  std::vector<std::string> out_lines() const { return console_.lines(console::Stream::out); }
  std::vector<std::string> err_lines() const { return console_.lines(console::Stream::err); }

  time::FakeClock clock_{fake_start};

 private:
  time::ScopedClock scoped_clock_{clock_};
  console::Capture console_;
  std::unique_ptr<fakes::FakeWb> fake_;
  quillon::testing::ScopedEnv wb_override_;
};

using Pauses = std::vector<std::chrono::nanoseconds>;

}  // namespace quillon::market::testing
