#pragma once
// The seller rating step of a reputation run: the marketplace's rating (one request of the
// feedbacks host), the average and number of the seller's stored reviews, and both as the day's
// row of the rating history. A refusal that names status 403 or "forbidden" is the notice that the
// marketplace's value needs a service token; any other failure is a warning with its text; either
// way the local figures are still reported and kept. A later run of the same day keeps the day's
// marketplace figures when it has none of its own. It never fails as a whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "app/reputation/sync_result.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::reputation {

// Replaces `result.rating_snapshot`; `date` is the run's UTC day ("%Y-%m-%d").
void sync_seller_rating(db::Database& database, const market::WildberriesAdapter& client, std::string_view token,
                        const std::string& date, const std::string& synced_at, ReputationSyncResult& result,
                        std::int64_t seller_id);

}  // namespace quillon::reputation
