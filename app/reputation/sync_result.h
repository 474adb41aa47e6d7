#pragma once
// What one reputation run returns and the command answers: per list the records downloaded and the
// rows its store step wrote, the rating found, the notifications actually stored, every warning met
// in order, the run's duration and the response queue's counters summed over the unanswered review
// lists (their warnings are moved to `warnings`, so `response_engine.warnings` stays empty). Keys
// are the field names in declaration order; an absent value is null. The failed requests are not
// answered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/reputation/unanswered_reviews_stored.h"
#include "app/sync_contract/left_out.h"
#include "core/json/fwd.h"
#include "market/errors/marketplace_error.h"

namespace quillon::reputation {

struct ReputationPassStats {
  std::uint64_t fetched = 0;   // the records the pass's fetch returned
  std::uint64_t inserted = 0;  // the rows its store step wrote; 0 when the upsert failed

  bool operator==(const ReputationPassStats&) const = default;
  static const json::RecordTable& json_table();
};

struct SellerRatingSnapshot {
  bool from_api = false;  // the marketplace answered and its answer could be read
  std::optional<double> valuation;
  std::optional<std::int64_t> feedbacks_count;
  std::optional<double> avg_from_db;  // over all the seller's stored reviews, unrounded
  std::optional<std::int64_t> count_from_db;

  bool operator==(const SellerRatingSnapshot&) const = default;
  static const json::RecordTable& json_table();
};

struct ReputationSyncResult {
  ReputationPassStats reviews_unanswered;
  ReputationPassStats reviews_answered;
  ReputationPassStats questions_unanswered;
  ReputationPassStats questions_answered;
  SellerRatingSnapshot rating_snapshot;
  std::uint64_t notifications_created = 0;
  std::uint64_t notifications_critical_created = 0;
  std::vector<std::string> warnings;
  std::uint64_t elapsed_ms = 0;
  ResponseQueueStats response_engine;
  // One per request that failed after the client's tries, in the run's order: a list's page, or the
  // rating unless the marketplace only asked for a service token.
  std::vector<market::MarketplaceError> failed_requests;
  // The records left out: by the pages, for not reading, and by the store steps, for want of their id
  // or creation time (not answered: the command names them in `warnings`, the interval run in its
  // own lines).
  app::LeftOutRecords left_out;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::reputation
