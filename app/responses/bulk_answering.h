#pragma once
// Answering a backlog at once: every unanswered review of a rating range (both bounds included,
// newest first, at most `limit`) that has no queue entry and whose rule gives a text answer ("suggest"
// or "auto_send" with a group holding an enabled template) gets that answer rendered and queued with
// an "auto_queued" audit row of the merchant. Queuing does not wait for automatic sending to be on,
// and the audit log is not consulted. A dry run writes nothing and counts what it would queue.
//
// Only the reading of the reviews and of the rules fails the call (nothing written then); every other
// problem is a warning that costs one review. Each storage step takes the `Database` lock alone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"

namespace quillon::responses {

inline constexpr std::int64_t bulk_review_limit = 2000;

struct BulkQueueResult {
  std::uint64_t eligible = 0;
  std::uint64_t queued = 0;  // in a dry run, that would be queued
  std::uint64_t skipped_already_queued = 0;
  std::uint64_t skipped_not_thankable = 0;
  std::uint64_t render_failures = 0;
  std::optional<std::string> sample_rendered;  // the first answer rendered, the newest review's
  bool auto_send_enabled = false;
  bool dry_run = false;
  std::vector<std::string> warnings;

  bool operator==(const BulkQueueResult&) const = default;
  static const json::RecordTable& json_table();
};

std::expected<BulkQueueResult, std::string> run_bulk_queue(db::Database& database, std::int64_t seller_id,
                                                           std::int64_t rating_min, std::int64_t rating_max,
                                                           std::int64_t limit, bool dry_run);

}  // namespace quillon::responses
