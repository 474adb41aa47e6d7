#pragma once
// What one sales-funnel download asks for: the caller's period and filters, checked and turned into
// the request body whose pages differ only in "offset".

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "market/records/sales_funnel/products.h"
#include "market/records/sales_funnel/statistics.h"

namespace quillon::market {

inline constexpr std::int32_t funnel_page_size = 1000;

struct AnalyticsParams {
  // Optional filters and page settings: "nm_ids", "brand_names", "subject_ids", "tag_ids" (comma
  // lists), "limit", "offset", "skip_deleted_nm".
  std::map<std::string, std::string> filters;
  time::UtcInstant date_from;  // the selected period
  time::UtcInstant date_to;
};

// The body of one page, keys in the marketplace's order.
struct WBSalesFunnelRequest {
  WBPeriodDates selectedPeriod;
  WBPeriodDates pastPeriod;
  std::vector<std::int64_t> nmIds;
  std::vector<std::string> brandNames;
  std::vector<std::int64_t> subjectIds;
  std::vector<std::int64_t> tagIds;
  bool skipDeletedNm = false;
  WBSalesFunnelOrderBy orderBy{"openCard", "desc"};
  std::int32_t limit = funnel_page_size;  // also the page size, 1 to 1000
  std::int64_t offset = 0;                // of the first page; grows by `limit` a page

  static const json::RecordTable& json_table();
};

// The message when the period is 366 days or longer, or does not end after it starts.
std::expected<void, std::string> check_funnel_period(const AnalyticsParams& params);

// The request of the first page. The past period is the selected one's length ending the day before
// it, but it starts no earlier than 365 days before now (with a warning line when it is moved).
WBSalesFunnelRequest funnel_request(const AnalyticsParams& params, time::UtcInstant now);

// The filters read into the request: lists split at "," and trimmed (pieces that do not read are
// skipped); "limit" and "offset" read whole as 32-bit integers (an unreadable limit is 50, an
// unreadable offset 0; the limit is kept within 1 .. 1000); "skip_deleted_nm" true only for "true" in
// any letter case.
void apply_funnel_filters(const std::map<std::string, std::string>& filters, WBSalesFunnelRequest& request);

}  // namespace quillon::market
