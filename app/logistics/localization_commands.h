#pragma once
// The commands of the localization index: the index of the last 91 days and its what-if
// simulation, both over the stored orders (today's local date and the 91 days before it). They read
// the warehouse map under one hold of the lock, then the orders, the ABC classes and the product
// names, each read taking the lock for itself; the first failing read is the answer, with its
// Russian prefix. Nothing is written.

#include <expected>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/logistics/localization.h"
#include "app/state/app_state.h"

namespace quillon::logistics {

// The body of `compute_localization_index_now`, also run by the snapshot: the report computed once
// for the day's period and kept while nothing is written (app/logistics/period_memo.h), so that the
// page's index and the day's snapshot read the orders once; `computed_at` is the local time of the
// call, with its offset.
std::expected<LocalizationReport, std::string> compute_localization_report(app::AppState& state);

std::expected<LocalizationReport, std::string> compute_localization_index_now(app::AppState& state);

// 60 roubles an order over the 91 days.
std::expected<LocalizationSimulation, std::string> simulate_localization(std::vector<SimulationInput> simulations,
                                                                         app::AppState& state);

}  // namespace quillon::logistics
