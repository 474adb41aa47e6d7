#pragma once
// What the tests of the endpoint operations share: one adapter pointed at the fake marketplace,
// scripted answers built as records, and, after each test, the check that every request the
// operations sent is a row of the client's endpoint table with the row's query parameters (the
// rows the reference check holds against the published methods).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/time/cancel_flag.h"
#include "core/time/clock.h"
#include "core/text/path_pattern.h"
#include "core/time/fake_clock.h"
#include "market/wb/endpoints.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/fakes/fake_wb/request_match.h"
#include "tests/fakes/fake_wb/script.h"
#include "tests/market/market_test_support.h"

namespace quillon::market::testing {

inline fakes::FakeAnswer reply(std::uint32_t status, std::optional<std::string> body = std::nullopt) {
  return fakes::FakeAnswer{.status = status, .body = std::move(body)};
}

inline fakes::FakeAnswer ok(std::string body) { return reply(200, std::move(body)); }

// A 200 whose body stops after `bytes` bytes although its whole length was declared.
inline fakes::FakeAnswer broken_off(std::string body, std::uint64_t bytes) {
  fakes::FakeAnswer answer = ok(std::move(body));
  answer.truncate_after = bytes;
  return answer;
}

// `answer` for every try of one request with the default settings, so that a fault outlasts the
// client's repeats of it.
inline fakes::FakeAnswer on_every_try(fakes::FakeAnswer answer) {
  answer.repeat = default_config().max_retries + 1;
  return answer;
}

// `text` repeated `count` times.
inline std::string repeat_text(std::string_view text, std::size_t count) {
  std::string repeated;
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// The fake clock that sets a cancel flag during its `trigger`-th pause.
class CancellingClock final : public time::Clock {
 public:
  CancellingClock(time::FakeClock& clock, time::CancelFlag& flag, std::size_t trigger)
      : clock_(clock), flag_(flag), trigger_(trigger) {}

  time::Now now() override { return clock_.now(); }
  time::MonotonicInstant monotonic_now() override { return clock_.monotonic_now(); }
  void pause(std::chrono::nanoseconds duration) override {
    clock_.pause(duration);
    count();
  }
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    const time::PauseEnd end = clock_.pause(duration, cancel);
    count();
    return end;
  }

 private:
  void count() {
    if (++pauses_ == trigger_) flag_.set();
  }

  time::FakeClock& clock_;
  time::CancelFlag& flag_;
  std::size_t trigger_;
  std::size_t pauses_ = 0;
};

inline void expect_endpoint_table_rows(const std::vector<fakes::RecordedRequest>& requests) {
  for (const fakes::RecordedRequest& request : requests) {
    const fakes::RequestKey key = fakes::request_key(request.method, request.target);
    const auto endpoints = wb_endpoints();
    const auto row = std::ranges::find_if(endpoints, [&](const WbEndpoint& endpoint) {
      return host_role_name(endpoint.role) == key.role && method_name(endpoint.method) == key.method &&
             text::path_matches(endpoint.path, key.path);
    });
    if (row == endpoints.end()) {
      ADD_FAILURE() << request.method << " " << request.target << ": no row of the endpoint table";
      continue;
    }
    for (const std::string_view name : row->query) {
      EXPECT_TRUE(fakes::query_value(key.query, name).has_value()) << request.target << ": no `" << name << "`";
    }
  }
}

class FetchTest : public MarketTest {
 protected:
  void TearDown() override { expect_endpoint_table_rows(requests()); }

  const WildberriesAdapter& adapter() {
    if (!adapter_) adapter_.emplace(new_wildberries_adapter(default_config()).value());
    return *adapter_;
  }

  // Answers the requests of `method` to `path` of `role` in turn with `answers`, before the routes.
  void answer(std::string method, std::string role, std::string path, std::vector<fakes::FakeAnswer> answers) {
    const auto scripted = fake().script(fakes::FakeScript{.method = std::move(method),
                                                          .role = std::move(role),
                                                          .path = std::move(path),
                                                          .query = std::nullopt,
                                                          .answers = std::move(answers)});
    ASSERT_TRUE(scripted.has_value()) << scripted.error();
  }

  std::vector<fakes::RecordedRequest> requests() { return fake().requests(); }

 private:
  std::optional<WildberriesAdapter> adapter_;
};

}  // namespace quillon::market::testing
