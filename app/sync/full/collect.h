#pragma once
// The collection phase of the full synchronisation: everything the run writes for local
// yesterday, asked one request after another and gathered into one WbSyncData. The finance report
// (weekly on Mondays, with a daily retry when the weekly one comes back empty), the sales funnel,
// the stocks report, optionally every product's stock by size and office (20 s apart, up to three
// attempts on status 429), the active campaigns and their statistics.
//
// It never fails: a failed request is told on the console and its part of the data stays empty.
// It reads no database, raw store or shared state, and no cancel flag; its pauses go through the
// clock and hold no lock.

#include <string_view>

#include "market/wb/sync/wb_sync_data.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::app {

struct CollectedDay {
  market::WbSyncData data;
  // The finance, funnel or stocks request came back (an empty answer counts); a run in which none
  // did has fetched nothing.
  bool main_answer_received = false;
};

CollectedDay collect_full_sync_data(const market::WildberriesAdapter& adapter, std::string_view token,
                                    bool load_sizes);

}  // namespace quillon::app
