/*
 * Reads the limit table and decides whether a request is let through. Instead of counting
 * requests, each bucket keeps one instant, the time at which it will be full again; an admitted
 * request pushes it one interval later, and a refused one leaves it alone. Buckets are created on
 * first use, per table entry or category and per Authorization value.
 */
#include "tests/fakes/fake_wb/limits.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/text/path_pattern.h"
#include "tests/fakes/fake_wb/script.h"

namespace quillon::fakes {
namespace {

std::uint64_t whole_seconds_up(std::chrono::nanoseconds span) {
  if (span <= std::chrono::nanoseconds{0}) return 0;
  return static_cast<std::uint64_t>((span.count() + 999'999'999) / 1'000'000'000);
}

}  // namespace

const json::RecordTable& FakeLimit::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FakeLimit",
                                       {
                                           field<&FakeLimit::method>("method"),
                                           field<&FakeLimit::role>("role"),
                                           field<&FakeLimit::path>("path"),
                                           field<&FakeLimit::interval_ms>("interval_ms"),
                                           field<&FakeLimit::burst>("burst"),
                                           field<&FakeLimit::category>("category", defaulted),
                                       }};
  return table;
}

std::expected<std::vector<FakeLimit>, std::string> FakeLimits::read_table(const std::filesystem::path& file) {
  const auto text = read_fixture(file.parent_path(), file.filename().string());
  if (!text) return std::unexpected("fake_wb: cannot read " + file.string());
  auto table = json::read<std::vector<FakeLimit>>(*text, json::Use::stored_data);
  if (!table) return std::unexpected("fake_wb: " + file.string() + ": " + table.error().text());
  return std::move(*table);
}

std::optional<LimitRefusal> FakeLimits::admit(const RequestKey& key, const std::string& authorization,
                                              time::MonotonicInstant now) {
  // The first matching entry wins, so the order of the table matters where path patterns overlap.
  const auto entry = std::ranges::find_if(table_, [&](const FakeLimit& limit) {
    if (limit.method != key.method || limit.role != key.role) return false;
    return text::path_matches(limit.path, key.path);
  });
  if (entry == table_.end()) return std::nullopt;
  const std::chrono::nanoseconds interval = std::chrono::milliseconds{entry->interval_ms};
  // A burst of 0 counts as 1; otherwise `burst - 1` below would wrap around.
  const std::uint32_t burst = std::max<std::uint32_t>(entry->burst, 1);
  const std::uint64_t epoch = time::active_clock_epoch();
  // Only the bucket is shared within a category. The interval and burst still come from the entry
  // that matched.
  const std::size_t bucket = bucket_entry(static_cast<std::size_t>(entry - table_.begin()));
  auto [slot, fresh] = next_.try_emplace({bucket, authorization}, epoch, now);
  auto& [slot_epoch, full_at] = slot->second;
  // A new bucket, one stamped under another clock epoch, or one whose refill time has passed
  // starts full at `now`. Unused time therefore never saves up more than one burst.
  if (fresh || slot_epoch != epoch || full_at < now) full_at = now;
  slot_epoch = epoch;
  // With an interval of 1 s and burst 3, three requests at time 0 move full_at to 1, 2 and 3 s.
  // The fourth finds open_at at 3 - 2 = 1 s and is refused, with retry 1 and reset 3.
  const time::MonotonicInstant open_at = full_at - interval * (burst - 1);
  if (now < open_at) {
    return LimitRefusal{.retry_seconds = std::max<std::uint64_t>(whole_seconds_up(open_at - now), 1),
                        .limit = burst,
                        .reset_seconds = whole_seconds_up(full_at - now)};
  }
  full_at = std::max(full_at, now) + interval;
  return std::nullopt;
}

// An entry without a category has its own bucket. The search always finds something, since the
// entry itself matches its own role and category.
std::size_t FakeLimits::bucket_entry(std::size_t entry) const {
  const FakeLimit& limit = table_[entry];
  if (limit.category.empty()) return entry;
  const auto first = std::ranges::find_if(table_, [&](const FakeLimit& other) {
    return other.role == limit.role && other.category == limit.category;
  });
  return static_cast<std::size_t>(first - table_.begin());
}

}  // namespace quillon::fakes
