#pragma once
// What one synchronisation run did not get in full: every data set it asked for and lost (a request
// that failed after the client's tries, or rows that could not be stored), with its days and the
// first cause, and whether the marketplace refused the run's token. The steps of a run add to it as
// they go; the run's closing (run_end.h) turns it into the run's outcome and texts. A refused token
// ends the run: the steps stop asking once `token_refused()` holds.
//
// It belongs to the run's own task and is not shared between threads.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/sync/range/finance_period.h"
#include "core/time/calendar_day.h"
#include "market/errors/marketplace_error.h"

namespace quillon::app {

class RunLosses {
 public:
  // `set` lost over `days` by a failed request; a refused token is kept as the run's end as well.
  void lose(std::string_view set, DaySpan days, const market::MarketplaceError& failure);
  // `set` lost over `days` for another cause, in the merchant's words.
  void lose(std::string_view set, DaySpan days, std::string cause);

  bool empty() const { return sets_.empty(); }
  bool token_refused() const { return refusal_.has_value(); }
  // The text of the refusal that ended the run, when one did.
  const std::optional<std::string>& refusal() const { return refusal_; }

  // The sets in the order they were first lost, each with its days: "аналитика за 2024-05-13; остатки
  // за 2024-05-12 — 2024-05-14".
  std::string summary() const;
  // One text per set with its first cause: "остатки за 2024-05-12 — 2024-05-14: <cause>".
  std::vector<std::string> causes() const;

 private:
  struct LostSet {
    std::string name;
    std::set<time::CalendarDay> days;
    std::string cause;  // the first one
  };

  LostSet& entry(std::string_view set);

  std::vector<LostSet> sets_;
  std::optional<std::string> refusal_;
};

// The days as runs of consecutive days: "2024-05-10, 2024-05-12 — 2024-05-14".
std::string days_text(const std::set<time::CalendarDay>& days);
// One run of days: "2024-05-13", "2024-05-12 — 2024-05-14".
std::string days_text(DaySpan days);

}  // namespace quillon::app
