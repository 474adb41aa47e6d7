#pragma once
// The orders geography of an interval run: every day of the range replaced from that day's own
// orders. A one-day range asks for that day's orders (flag 1). A longer one asks for every order
// changed since its first day (flag 0), which holds every order placed in the range, page after
// page from the last order's change time until an empty answer. Each day with orders keeps its
// own raw copy under that day, the answer a one-day request would have had, so that a rebuild
// from the raw store writes the same rows. An order without srid keeps its raw copy but gets no
// row, and an order that does not read gets neither; the run names them without losing the range's
// geography, which the same answer again could not mend. A failed request leaves
// `orders_geo` untouched; it and a failed write lose the range's geography (the run's losses).
//
// The download and the write are two steps: the download touches neither the database nor the
// run's losses, so it can go out while the finance download still runs and be written after the
// finance rows.

#include <expected>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/range/range_run.h"
#include "core/json/each_element.h"
#include "market/errors/marketplace_error.h"
#include "market/records/orders_item.h"

namespace quillon::sync {

// The orders of the range, kept per day as they came, and their geography rows.
struct RangeOrders {
  std::map<std::string, std::vector<market::WBOrdersItem>> by_day;
  raw::KeyedRows<analytics::OrderGeoRow> rows;
  std::unordered_set<std::string> srids;  // a page starts with the last order of the one before
  std::vector<json::LeftOutElement> left_out;  // the orders that did not read
};

using OrdersGeoDownload = std::expected<RangeOrders, market::MarketplaceError>;

// Logs the loading line and asks for the range's orders with the run's client.
OrdersGeoDownload download_orders_geo(const RangeRun& run);

// The download's raw copies and rows, or its failure's warning and loss.
void write_orders_geo(RangeRun& run, const OrdersGeoDownload& download);

}  // namespace quillon::sync
