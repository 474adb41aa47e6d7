#pragma once
// The profit and loss written again after a change of cost prices, for the products the change
// reaches only, in short steps: each step takes the database lock, reads what its days need, writes
// and commits, and lets go, so that any other operation waits for one step at most. Days go in
// order; a step writes the products of its days while its work stays within a budget, so that a day
// of many products is written over several steps, each of them reading the day anew.
//
// A step builds a day as the materialisation does (build_pnl_day), so that the rows come out as a
// rebuild writes them, and puts in place only the rows of the products it writes (their
// "fin_report" rows of that day deleted first) and the day's account-level rows. A product is
// written on the days from its reached day on where it has main-report records; one without any
// reaches nothing. In the threshold tax regime every day from the first is read, and each product
// reached is written from its first day: a day's tax there adds up the revenue of the days of its
// year before it, as the rebuild does from the first day. With every product asked for, each day's
// products are those of its records; rows of a product left without records that day stay.
//
// A step's commit does not wait for the disk (the connection's sync setting is set back before the
// lock goes): its rows are derived, and a recompute that a crash cuts short leaves its later days
// as they were in any case. A failing step rolls back its own writes and ends the run with its
// error; the steps before it stay written. What the caller gives as the last step's own write
// commits with that step (or, when there is nothing to write, in a hold of its own); its failure
// fails that step.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/analytics/pnl/cost_price_reach.h"
#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// First and last day, "%Y-%m-%d".
using PnlDaySpan = std::pair<std::string, std::string>;

struct PnlStepLimits {
  // What one step may do, counted in rows: each record read counts one, each product written its
  // 30 metric rows; a step writes one product at least. The days of the products reached are
  // looked up as many products a hold as a step may write.
  std::size_t budget = 2000;
};

struct PnlStepsWritten {
  std::optional<PnlDaySpan> days;  // the first and last day written; none when no row was
  std::size_t rows = 0;
};

// A write that goes with the recompute's last step, on the held connection inside its transaction.
using PnlLastStepWrite = std::function<std::expected<void, sqlite::Error>(sqlite::Connection&)>;

std::expected<PnlStepsWritten, sqlite::Error> recompute_pnl_in_steps(db::Database& database,
                                                                     const CostPriceReach& reach,
                                                                     const PnlStepLimits& limits = {},
                                                                     const PnlLastStepWrite& with_last = {});

}  // namespace quillon::analytics
