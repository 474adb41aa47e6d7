#pragma once
// The fake marketplace's enforcing mode: the published per-endpoint limits (limits.json in the
// fixtures), one bucket of `burst` requests refilled one per `interval_ms` for each endpoint (or
// category of endpoints) and Authorization value. A request that finds its bucket empty gets 429 with the published body
// (errors/429.json) and the marketplace's rate-limit headers, and takes nothing from the bucket.
//
// Time is the active clock's scaled monotonic time: a unit test's fake clock is shared with the
// client under test, and the standalone fake follows QUILLON_TIME_SCALE as the application does.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fwd.h"
#include "core/time/clock.h"
#include "tests/fakes/fake_wb/request_match.h"

namespace quillon::fakes {

struct FakeLimit {
  std::string method;
  std::string role;
  std::string path;  // "{name}" stands for one segment
  std::uint64_t interval_ms = 0;
  std::uint32_t burst = 1;
  std::string category;  // non-empty: every entry of the role with this category shares one bucket

  static const json::RecordTable& json_table();
};

// What a refused request is told, in whole seconds of the scaled time, rounded up.
struct LimitRefusal {
  std::uint64_t retry_seconds = 0;  // until the bucket has a request again
  std::uint32_t limit = 0;          // the burst
  std::uint64_t reset_seconds = 0;  // until the bucket is full
};

class FakeLimits {
 public:
  explicit FakeLimits(std::vector<FakeLimit> table) : table_(std::move(table)) {}

  static std::expected<std::vector<FakeLimit>, std::string> read_table(const std::filesystem::path& file);

  // Takes one request from the bucket of the request's endpoint and `authorization` at `now` (the
  // active clock's scaled monotonic time); the refusal when the bucket is empty. A request without
  // an entry is always taken. The caller serialises the calls.
  std::optional<LimitRefusal> admit(const RequestKey& key, const std::string& authorization,
                                    time::MonotonicInstant now);

  void reset() { next_.clear(); }

 private:
  // The entry whose bucket `entry` draws from: the first of its category.
  std::size_t bucket_entry(std::size_t entry) const;

  std::vector<FakeLimit> table_;
  // Per bucket entry and Authorization value, when the bucket is full again (see market/http/endpoint_limits).
  std::map<std::pair<std::size_t, std::string>, std::pair<std::uint64_t, time::MonotonicInstant>> next_;
};

}  // namespace quillon::fakes
