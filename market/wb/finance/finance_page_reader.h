#pragma once
// A finance page body read one row at a time, so that a page of 100000 rows never lives decoded
// at once: a first pass checks the whole page (a page that fails to read hands over nothing), a
// second converts its rows a batch at a time. A row that does not read is left out by both passes
// and noted by the first.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/json/each_element.h"
#include "core/json/read_error.h"
#include "market/records/finance/detail_report_item.h"

namespace quillon::market {

// What the check of a page learns without keeping its rows.
struct CheckedFinancePage {
  std::size_t rows = 0;  // that read
  std::vector<json::LeftOutElement> left_out;
  std::optional<std::int64_t> last_rrd_id;  // of the page's last row, read or left out

  std::size_t elements() const { return rows + left_out.size(); }
};

// Reads every row of the page as the whole-page reader would, with the same failure.
std::expected<CheckedFinancePage, json::ReadError> check_finance_page(std::string_view body);

// The converted rows of a page that `check_finance_page` accepted, in order, at most `batch_rows`
// (at least 1) to a call; each batch is released before the next is read.
void read_checked_finance_page(std::string_view body, std::size_t batch_rows,
                               const std::function<void(std::span<const WBDetailReportItem>)>& take);

}  // namespace quillon::market
