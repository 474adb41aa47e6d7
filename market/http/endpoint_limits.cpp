#include "market/http/endpoint_limits.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "core/text/path_pattern.h"
#include "core/time/clock.h"

namespace quillon::market {

// The earliest moment the next request may go out when the bucket is full again is tracked as one
// instant ("theoretical arrival time"): a request at `now` may go when now >= next - (burst - 1) ×
// interval, and moves next on by one interval. That is a bucket of `burst` refilled one per interval.
struct EndpointLimits::Bucket {
  std::mutex mutex;
  time::MonotonicInstant next{};
  // Times of another clock (a test's) mean nothing here; the bucket starts afresh under a new one.
  std::uint64_t epoch = 0;
  bool used = false;
};

namespace {

using BucketKey = std::tuple<std::string, HttpMethod, std::string>;

// The registry holds every bucket for the life of the process: the marketplace counts the seller's
// requests whichever run or command sent them, and a client is built per command, so a bucket
// dropped with its last client would let the next command's first request go out too early.
std::shared_ptr<EndpointLimits::Bucket> shared_bucket(const EndpointLimit& limit) {
  static std::mutex registry_mutex;
  static std::map<BucketKey, std::shared_ptr<EndpointLimits::Bucket>> registry;
  const std::lock_guard lock{registry_mutex};
  const BucketKey key = limit.category.empty() ? BucketKey{limit.scope, limit.method, limit.path}
                                               : BucketKey{limit.scope, HttpMethod::get, "category " + limit.category};
  auto& bucket = registry[key];
  if (!bucket) bucket = std::make_shared<EndpointLimits::Bucket>();
  return bucket;
}

}  // namespace

EndpointLimits::EndpointLimits(std::vector<EndpointLimit> table) : table_(std::move(table)) {
  buckets_.reserve(table_.size());
  for (const EndpointLimit& limit : table_) buckets_.push_back(shared_bucket(limit));
}

const EndpointLimit* EndpointLimits::find(HttpMethod method, std::string_view path) const {
  for (const EndpointLimit& limit : table_) {
    if (limit.method != method) continue;
    if (text::path_matches(limit.path, path)) return &limit;
  }
  return nullptr;
}

EndpointLimits::Bucket& EndpointLimits::bucket_of(const EndpointLimit* limit) const {
  return *buckets_[static_cast<std::size_t>(limit - table_.data())];
}

std::chrono::nanoseconds EndpointLimits::reserve(const EndpointLimit& limit, std::chrono::nanoseconds max_wait) const {
  Bucket& bucket = bucket_of(&limit);
  const std::lock_guard lock{bucket.mutex};
  const time::MonotonicInstant now = time::active_clock().scaled_monotonic_now();
  const std::uint64_t epoch = time::active_clock_epoch();
  if (!bucket.used || bucket.epoch != epoch || bucket.next < now) bucket.next = now;
  bucket.used = true;
  bucket.epoch = epoch;
  const auto allowance = limit.interval * (limit.burst > 0 ? limit.burst - 1 : 0);
  const std::chrono::nanoseconds wait = std::max(now, bucket.next - allowance) - now;
  if (wait > max_wait) return wait;
  bucket.next += limit.interval;
  return wait;
}

const EndpointLimit* EndpointLimits::take_slot(HttpMethod method, std::string_view path,
                                               const time::CancelFlag* stop) const {
  const EndpointLimit* limit = find(method, path);
  if (limit == nullptr) return nullptr;
  const std::chrono::nanoseconds wait = reserve(*limit, std::chrono::nanoseconds::max());
  if (wait <= std::chrono::nanoseconds{0}) return limit;
  if (stop != nullptr) {
    (void)time::active_clock().pause(wait, *stop);
  } else {
    time::active_clock().pause(wait);
  }
  return limit;
}

std::expected<EndpointLimits::ReservedSlot, std::chrono::nanoseconds> EndpointLimits::take_slot_within(
    HttpMethod method, std::string_view path, std::chrono::nanoseconds max_wait) const {
  const EndpointLimit* limit = find(method, path);
  if (limit == nullptr) return ReservedSlot{};
  const std::chrono::nanoseconds wait = reserve(*limit, max_wait);
  if (wait > max_wait) return std::unexpected(wait);
  return ReservedSlot{limit, wait};
}

void EndpointLimits::answered(const EndpointLimit* limit) const {
  if (limit == nullptr) return;
  Bucket& bucket = bucket_of(limit);
  const std::lock_guard lock{bucket.mutex};
  if (bucket.epoch != time::active_clock_epoch()) return;
  // Arrived at the latest now: the bucket is full again no earlier than an interval from here.
  bucket.next = std::max(bucket.next, time::active_clock().scaled_monotonic_now() + limit->interval);
}

void EndpointLimits::refused(const EndpointLimit* limit, std::chrono::nanoseconds room_in) const {
  if (limit == nullptr) return;
  Bucket& bucket = bucket_of(limit);
  const std::lock_guard lock{bucket.mutex};
  if (bucket.epoch != time::active_clock_epoch()) return;
  // Empty until then: one request may go at that moment, the next an interval later.
  const auto allowance = limit->interval * (limit->burst > 0 ? limit->burst - 1 : 0);
  bucket.next = time::active_clock().scaled_monotonic_now() + room_in + allowance;
}

}  // namespace quillon::market
