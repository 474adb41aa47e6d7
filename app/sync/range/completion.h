#pragma once
// The last stretch of an interval synchronisation: the join of the background finance download
// (each chunk kept in the raw store), finance rows, the order days of their sales rewritten from the
// stored report, the orders geography of every day of the range, the profit-and-loss recomputation
// over the finance period, the decisions of the two optional passes and the end of the run. The
// geography is asked for as soon as the download holds report lines, so that its pages go out while
// the download waits for its own limit; it is written after the finance rows all the same. A failed
// step here is a warning line, and what it lost (the download's skipped days among it, "P&L" over
// the finance period when the recomputation failed, what a pass lost on its day) goes to the run's
// losses: the run goes on to its closing (run_end.h), or to "CANCELLED", which also names the
// categories the token was found to lack.
//
// A refused token (in the download, the geography or a pass) skips what follows and ends the run as
// failed, also when it was cancelled. The geography and a pass whose category the token lacks are
// not asked. A run that fetched nothing at all (no finance chunk, no chunk of advertising
// statistics, paid storage, acceptance or spend, and every day's funnel and stocks request failed)
// is a failure everywhere: its sync-log row closes as 'error' (the sync gaps keep the range), the
// status shows the failure, `last_sync` stays and the reply is the error.

#include <expected>
#include <string>
#include <vector>

#include "app/sync/range/range_run.h"
#include "app/sync/run_guard.h"
#include "market/wb/finance/finance_chunked.h"
#include "platform/runtime/one_shot.h"

namespace quillon::sync {

// What the background finance task hands back: the download's result with the days it lost, or the
// text of the exception that ended the task.
struct FinanceDownloaded {
  std::vector<market::FinanceChunkEntry> chunks;
  std::vector<market::FailedSpan> skipped;
};
using FinanceDownload = std::expected<FinanceDownloaded, std::string>;
using FinanceTaskResult = std::expected<FinanceDownload, std::string>;

// What the task sends as soon as a chunk holding report lines came in; a task that ends without
// one closes the channel unsent.
struct FinanceLinesArrived {};

struct FinanceTask {
  runtime::OneShotReceiver<FinanceTaskResult> result;
  runtime::OneShotReceiver<FinanceLinesArrived> lines;
};

// "OK", "PARTIAL: ...", "CANCELLED" or the error of a run that fetched nothing or whose token was
// refused; the guard is ended here.
std::expected<std::string, std::string> complete_range_run(RangeRun& run, FinanceTask& finance_task, SyncRunGuard& guard);

}  // namespace quillon::sync
