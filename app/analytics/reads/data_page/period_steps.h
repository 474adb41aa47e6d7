#pragma once
// A period of the data page cut into the months it reaches, so that a read of a long period holds
// the database lock for one month at a time and others' reads go between. The steps tile the
// period's texts exactly: each holds the texts from its first (included) to its end (included on
// the last step only, excluded on the others), compared as SQLite compares texts.

#include <string>
#include <string_view>
#include <vector>

namespace quillon::analytics {

struct PeriodStep {
  std::string first;
  std::string end;
  bool end_included = false;
};

// The months of `from` to `to` in order, cut at the first day of each month; one step when either
// end is no "YYYY-MM-DD" day, none when `from` is after `to`.
std::vector<PeriodStep> month_steps(std::string_view from, std::string_view to);

}  // namespace quillon::analytics
