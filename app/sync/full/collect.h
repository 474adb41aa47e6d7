#pragma once
// The collection phase of the full synchronisation: everything the run writes for local
// yesterday, asked one request after another. The finance report (weekly on Mondays, with a daily
// retry when the weekly one comes back empty) is written as it is read, through the run's
// FinanceWriter, since a large seller's report does not fit in memory decoded; the sales funnel,
// the stocks report, optionally every product's stock by size and office (20 s apart, up to three
// attempts on status 429), the active campaigns and their statistics are gathered into one
// WbSyncData.
//
// It never fails: a failed request is told on the console, its part of the data stays empty and
// its set goes to `losses`; a refused token ends the collection there, and a set whose category the
// token was found to lack is not asked. It reads no raw store or shared state, and no cancel flag;
// its pauses go through the clock and hold no lock.

#include <string_view>

#include "app/sync/full/finance_writer.h"
#include "app/sync_contract/run_losses.h"
#include "market/wb/sync/wb_sync_data.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::sync {

struct CollectedDay {
  market::WbSyncData data;
  // The finance, funnel or stocks request came back (an empty answer counts).
  bool main_answer_received = false;
  // The statistics of the active campaigns came back.
  bool campaign_stats_received = false;
};

CollectedDay collect_full_sync_data(const market::WildberriesAdapter& adapter, std::string_view token, bool load_sizes,
                                    FinanceWriter& finance, app::RunLosses& losses);

}  // namespace quillon::sync
