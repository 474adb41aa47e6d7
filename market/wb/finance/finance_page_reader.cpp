#include "market/wb/finance/finance_page_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/json/reader.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/records/finance/v1_conversion.h"

namespace quillon::market {
namespace {

// Walks the page's array as the list reader does, handing each camel-case row to `visit`.
template <class Visit>
std::expected<void, json::ReadError> for_each_row(std::string_view body, Visit visit) {
  json::Reader reader(body, json::Use::answer_text);
  const auto failed = [&] { return std::unexpected(reader.error()); };
  if (reader.peek() != '[') {
    reader.fail_invalid_type("a sequence");
    return failed();
  }
  if (!reader.enter()) return failed();
  reader.advance();
  json::Steps steps(reader);
  for (std::size_t index = 0; steps.next(); ++index) {
    WBDetailReportItemV1 row;
    if (!deserialize_wb_detail_report_item_v1(reader, row)) {
      reader.note_failure_at(index);
      return failed();
    }
    visit(std::move(row));
  }
  reader.leave();
  if (steps.failed() || !reader.end_array() || !reader.expect_end()) return failed();
  return {};
}

}  // namespace

std::expected<CheckedFinancePage, json::ReadError> check_finance_page(std::string_view body) {
  CheckedFinancePage page;
  auto read = for_each_row(body, [&](WBDetailReportItemV1 row) {
    ++page.rows;
    page.last_rrd_id = row.rrdId;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return page;
}

void read_checked_finance_page(std::string_view body, std::size_t batch_rows,
                               const std::function<void(std::span<const WBDetailReportItem>)>& take) {
  const std::size_t limit = std::max<std::size_t>(batch_rows, 1);
  std::vector<WBDetailReportItem> batch;
  batch.reserve(limit);
  const auto hand_over = [&] {
    if (batch.empty()) return;
    take(batch);
    batch.clear();
  };
  // The page was checked: the second pass over the same text reads it the same way.
  (void)for_each_row(body, [&](WBDetailReportItemV1 row) {
    batch.push_back(v1_to_detail_report_item(std::move(row)));
    if (batch.size() == limit) hand_over();
  });
  hand_over();
}

}  // namespace quillon::market
