#pragma once
// The published per-endpoint request limits of a marketplace host and their buckets. Each entry is
// a bucket of `burst` requests refilled one per `interval`; a request waits (through the active
// clock, on its scaled monotonic time) until its endpoint's bucket has room. The buckets are
// process-wide, one per scope, method and path, or one per scope and category where the marketplace
// publishes one limit for a whole category of methods: a limit holds for the seller's account, so
// every client of a host (the foreground's and a background download's) draws from the same bucket,
// and a bucket outlives the clients that used it (the next command's client finds it as it was).
//
// The place of a request is reserved under the bucket's lock before the wait, so concurrent requests
// of one endpoint go out in the order they asked; no lock is held across the wait. The marketplace
// counts a request when it arrives, which the client only knows to be before the answer came back:
// once answered, the bucket counts the request at that moment, so that no delay on the way makes
// two requests arrive closer than the limit allows.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/cancel_flag.h"
#include "market/http/http_types.h"

namespace quillon::market {

struct EndpointLimit {
  std::string scope;  // the host's name; entries of one scope, method and path share a bucket
  HttpMethod method = HttpMethod::get;
  std::string path;  // "{name}" stands for one segment (core/text/path_pattern.h)
  std::chrono::nanoseconds interval{0};
  std::uint32_t burst = 1;
  std::string category;  // non-empty: every entry of the scope with this category shares one bucket

  bool operator==(const EndpointLimit&) const = default;
};

class EndpointLimits {
 public:
  explicit EndpointLimits(std::vector<EndpointLimit> table);

  // The first entry for the request, or null: such a request is not paced here.
  const EndpointLimit* find(HttpMethod method, std::string_view path) const;

  // Waits until the endpoint's bucket has room and takes one request from it; returns at once for a
  // request without an entry. `path` is the request's path below the host, without the query.
  // Returns the entry (null for none) for `answered`. A set `stop` ends the wait early; the caller
  // tells by the flag (the request keeps its place in the bucket).
  const EndpointLimit* take_slot(HttpMethod method, std::string_view path, const time::CancelFlag* stop = nullptr) const;

  // A request taken from its bucket by `take_slot_within`: the entry (null for none) for `answered`,
  // and the wait before it may go out, which the caller does itself.
  struct ReservedSlot {
    const EndpointLimit* limit = nullptr;
    std::chrono::nanoseconds wait{0};
    bool operator==(const ReservedSlot&) const = default;
  };

  // Takes one request from the endpoint's bucket only when it has room within `max_wait` (0: room
  // now); taking nothing, the wait the request would have needed.
  std::expected<ReservedSlot, std::chrono::nanoseconds> take_slot_within(HttpMethod method, std::string_view path,
                                                                         std::chrono::nanoseconds max_wait) const;

  // The request taken for `limit` got its answer (or failed) now.
  void answered(const EndpointLimit* limit) const;

  // The marketplace refused the request taken for `limit` and named the wait until its bucket has
  // room for one again: its count holds over the bucket's own (it counts every request of the
  // seller's account, this process's or not).
  void refused(const EndpointLimit* limit, std::chrono::nanoseconds room_in) const;

  const std::vector<EndpointLimit>& table() const { return table_; }

  // Shared by every table that names the same endpoint; opaque outside the source.
  struct Bucket;

 private:
  Bucket& bucket_of(const EndpointLimit* limit) const;
  // The wait before a request of `limit` may go out; the request is counted in its bucket unless
  // that wait is longer than `max_wait`.
  std::chrono::nanoseconds reserve(const EndpointLimit& limit, std::chrono::nanoseconds max_wait) const;

  std::vector<EndpointLimit> table_;
  std::vector<std::shared_ptr<Bucket>> buckets_;  // one per entry, shared process-wide
};

}  // namespace quillon::market
