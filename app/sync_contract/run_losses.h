#pragma once
// What one synchronisation run did not get in full: every data set it asked for and lost (a request
// that failed after the client's tries, or rows that could not be stored), with its days and the
// first cause, and whether the marketplace refused the run's token. The steps of a run add to it as
// they go; the run's closing (app/sync/run_end.h) turns it into the run's outcome and texts. A refused token
// ends the run: the steps stop asking once `token_refused()` holds.
//
// A refusal of the token is read by the run's TokenAccess (app/token/token_access.h), which also keeps
// what the run found of each category. A set whose category the token lacks is the seller's choice,
// not a loss: it makes no day a gap and the run no partial one; its category is noted missing, and
// no set of that category is asked again in the run. A category whose route answered is noted as
// found, and a later refusal of it is a loss; one whose requests only failed otherwise is neither,
// so that what the cabinet says of it stays as it was.
//
// It belongs to the run's own task and is not shared between threads.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/sync_contract/day_span.h"
#include "app/sync_contract/left_out.h"
#include "app/token/token_access.h"
#include "app/token/token_categories.h"
#include "core/time/calendar_day.h"
#include "market/errors/marketplace_error.h"

namespace quillon::app {

class RunLosses {
 public:
  // Without a TokenAccess of its own every 401 that does not name the category is a refused token.
  RunLosses() = default;
  explicit RunLosses(TokenAccess access) : access_(std::move(access)) {}

  // `set` lost over `days` by a failed request, unless the token lacks the set's category; a refused
  // token is kept as the run's end as well.
  void lose(std::string_view set, DaySpan days, const market::MarketplaceError& failure);
  // `set` lost over `days` for another cause, in the merchant's words.
  void lose(std::string_view set, DaySpan days, std::string cause);

  // Whether the run may still ask for `set`: false after a refused token or once the token was
  // found to lack the set's category.
  bool may_ask(std::string_view set) const;
  // A route of `set`'s category answered: the token has that category.
  void note_answered(std::string_view set);

  bool empty() const { return sets_.empty(); }
  // Whether `set` was lost over some day.
  bool lost(std::string_view set) const;
  bool token_refused() const { return refusal_.has_value(); }
  // The text of the refusal that ended the run, when one did.
  const std::optional<std::string>& refusal() const { return refusal_; }
  // The categories the token was found to lack, in the order found.
  const std::vector<const TokenCategory*>& missing_categories() const { return access_.missing(); }
  // The names of the categories whose routes answered.
  std::set<std::string_view> answered_categories() const { return access_.answered(); }
  const TokenAccess& token_access() const { return access_; }

  // The sets in the order they were first lost, each with its days: "аналитика за 2024-05-13; остатки
  // за 2024-05-12 — 2024-05-14".
  std::string summary() const;
  // One text per set with its first cause: "остатки за 2024-05-12 — 2024-05-14: <cause>".
  std::vector<std::string> causes() const;

  // The records the run's steps left out for want of their key or day: no loss, one line at the end.
  LeftOutRecords& left_out() { return left_out_; }
  const LeftOutRecords& left_out() const { return left_out_; }

 private:
  struct LostSet {
    std::string name;
    std::set<time::CalendarDay> days;
    std::string cause;  // the first one
  };

  LostSet& entry(std::string_view set);

  TokenAccess access_;
  std::vector<LostSet> sets_;
  std::optional<std::string> refusal_;
  LeftOutRecords left_out_;
};

// The days as runs of consecutive days: "2024-05-10, 2024-05-12 — 2024-05-14".
std::string days_text(const std::set<time::CalendarDay>& days);
// One run of days: "2024-05-13", "2024-05-12 — 2024-05-14".
std::string days_text(DaySpan days);

}  // namespace quillon::app
