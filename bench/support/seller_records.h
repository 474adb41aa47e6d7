#pragma once
// The generated seller's settings and records around its trade: the article catalogue
// (`known_skus`), each product's cost price (a third with a later change), the revenue tax at 6 %,
// the plans of every product and month (units and revenue, dated the month's first day), and the
// sync log of one daily run a day (a few of them partial or failed, which leaves gaps), with the
// cursors where a year of such runs leaves them.

#include <expected>
#include <vector>

#include "bench/support/seller_fill.h"
#include "core/sqlite/error.h"
#include "market/wb/sync/wb_sync_data.h"

namespace quillon::bench {

// The plan values of the span, the same on every call for one fill.
std::vector<market::SyncPlanValue> seller_plans(const SellerFill& fill);

std::expected<void, sqlite::Error> write_seller_catalogue(SellerFill& fill);
std::expected<void, sqlite::Error> write_seller_plans(SellerFill& fill, const std::vector<market::SyncPlanValue>& plans);
std::expected<void, sqlite::Error> write_sync_log(SellerFill& fill);

}  // namespace quillon::bench
