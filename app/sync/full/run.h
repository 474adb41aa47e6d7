#pragma once
// The run of the full synchronisation: the client and the token, the collected day (whose finance
// rows, with the orders derived from them, are written while they are read), the user's
// constants, attributes and the plans of the plan day, the day's normalised metrics, then the
// tables in turn (metrics, stock products, campaign statistics, stock by size and office,
// analytics), the day's order geography when the finance report had rows, paid storage, paid
// acceptance and advertising spend as cost rows, and the day's profit and loss. Nothing is kept in
// the raw store.
//
// A record without the key its rows are stored under gets no row; a warning line names how many of
// each set, and the set goes to the run's losses. A failed client, token, context read or table
// write ends the run with its text; the rows of the finished steps stay. A failed request, and a
// failed write of the finance, orders, geography or cost rows, is a warning line (or a console line
// while it collects), its set goes to the run's losses and the run goes on; after a refused token it
// asks nothing more but writes what came, and a set whose category the token was found to lack is
// not asked. A failed profit-and-loss recomputation loses "P&L" for the day. It never reads the
// cancel flag, and leaves the closing lines to its command (run_end.h).

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "app/sync_contract/run_losses.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

struct FullRunResult {
  app::RunLosses losses;
  // The finance, funnel, stocks, campaign statistics, storage, acceptance and spend requests all
  // failed.
  bool fetched_nothing = false;
};

std::expected<FullRunResult, std::string> sync_data_body(const webview::AppHandle& app, app::AppState& state,
                                                         bool load_sizes);

}  // namespace quillon::sync
