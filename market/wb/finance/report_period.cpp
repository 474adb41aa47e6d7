/*
 * Gives a report period its request text and its console name, with any value other than Weekly
 * treated as daily.
 */
#include "market/wb/finance/report_period.h"

namespace quillon::market {

std::string_view report_period_text(ReportPeriod period) {
  return period == ReportPeriod::Weekly ? "weekly" : "daily";
}

std::string_view report_period_name(ReportPeriod period) {
  return period == ReportPeriod::Weekly ? "Weekly" : "Daily";
}

}  // namespace quillon::market
