#pragma once
// The reports the logistics commands keep between calls, one of each (period_memo.h), held by the
// application's state.

#include "app/logistics/localization.h"
#include "app/logistics/overspend.h"
#include "app/logistics/period_memo.h"
#include "app/logistics/supply_plan.h"

namespace quillon::logistics {

struct LogisticsMemos {
  PeriodMemo<LogisticsOverspendReport> overspend;  // the report and its heat map
  PeriodMemo<SupplyPlan> supply_plan;               // the pages of one window's plan
  PeriodMemo<LocalizationReport> localization;      // the index and the day's snapshot of it
};

}  // namespace quillon::logistics
