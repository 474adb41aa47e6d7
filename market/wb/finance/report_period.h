#pragma once
// The aggregation of the finance report that a request asks for.

#include <string_view>

namespace quillon::market {

enum class ReportPeriod { Weekly, Daily };

// "weekly" or "daily", as the request body carries it.
std::string_view report_period_text(ReportPeriod period);

// "Weekly" or "Daily", as the console lines name it.
std::string_view report_period_name(ReportPeriod period);

}  // namespace quillon::market
