/*
 * Collects the seller's rating from two sources, the marketplace and the stored reviews, into one
 * snapshot. The snapshot is written to the rating history and also placed in the run's result.
 * Each source may fail without stopping the other, so the steps run to the end and problems
 * surface as warnings at most.
 */
#include "app/reputation/rating_sync.h"

#include <fmt/format.h>

#include "app/reputation/store/reputation_aggregates.h"
#include "app/reputation/store/reputation_store.h"
#include "app/reputation/texts.h"
#include "market/wb/feedbacks/feedbacks_requests.h"

namespace quillon::reputation {
namespace {

// The marketplace's value needs a service token: the notice, not a failed request.
bool needs_service_token(const std::string& text) {
  return text.find("403") != std::string::npos || text.find("forbidden") != std::string::npos;
}

}  // namespace

void sync_seller_rating(db::Database& database, const market::WildberriesAdapter& client, std::string_view token,
                        const std::string& date, const std::string& synced_at, ReputationSyncResult& result,
                        std::int64_t seller_id) {
  SellerRatingSnapshot snapshot;
  if (const auto rating = market::fetch_seller_rating(client, token)) {
    snapshot.from_api = true;
    snapshot.valuation = rating->valuation;
    snapshot.feedbacks_count = rating->feedbacksCount;
  } else if (const std::string text = market::display_text_with_reason(rating.error()); needs_service_token(text)) {
    // Only a warning is added here. Leaving `failed_requests` untouched keeps callers that count
    // failures from treating this refusal as one.
    result.warnings.emplace_back(texts::rating_needs_service_token);
  } else {
    result.warnings.push_back(fmt::format(texts::rating_failed, text));
    result.failed_requests.push_back(rating.error());
  }
  // A failed local read leaves both figures absent, unreported.
  if (const auto local = compute_wb_reviews_avg(database, seller_id); local && local->second > 0) {
    snapshot.avg_from_db = local->first;
    snapshot.count_from_db = local->second;
  }
  // The row is filled from the snapshot, so history and result carry the same figures. After a
  // failed request the marketplace fields are passed on as absent.
  const WbSellerRatingHistoryRow row{.date = date,
                                     .seller_id = seller_id,
                                     .valuation = snapshot.valuation,
                                     .feedbacks_count = snapshot.feedbacks_count,
                                     .avg_from_db = snapshot.avg_from_db,
                                     .count_from_db = snapshot.count_from_db,
                                     .synced_at = synced_at};
  // A failed write costs only the history row: it becomes a warning, and the snapshot is still
  // returned below.
  if (const auto stored = upsert_wb_seller_rating_history(database, row); !stored) {
    result.warnings.push_back(fmt::format(texts::rating_history_failed, stored.error().message));
  }
  result.rating_snapshot = snapshot;
}

}  // namespace quillon::reputation
