#include "market/wb/finance/finance_page_reader.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json/reader.h"
#include "market/records/finance/detail_report_item_v1.h"
#include "market/records/finance/v1_conversion.h"

namespace quillon::market {
namespace {

// Walks the page's array as the list reader does, handing each camel-case row that reads to
// `visit` and noting those that do not in `left_out`.
template <class Visit>
std::expected<void, json::ReadError> for_each_row(std::string_view body, std::vector<json::LeftOutElement>& left_out,
                                                  Visit visit) {
  json::Reader reader(body, json::Use::answer_text);
  const bool read = json::read_each_element(reader, WBDetailReportItemV1::list_key, left_out, [&](json::Reader& at) {
    WBDetailReportItemV1 row;
    if (!deserialize_wb_detail_report_item_v1(at, row)) return false;
    visit(std::move(row));
    return true;
  });
  if (!read || !reader.expect_end()) return std::unexpected(reader.error());
  return {};
}

// The rrdId a left-out row names, when it names a whole number.
std::optional<std::int64_t> named_rrd_id(const json::LeftOutElement& line) {
  if (!line.key) return std::nullopt;
  std::int64_t id = 0;
  const char* end = line.key->data() + line.key->size();
  const auto [stop, error] = std::from_chars(line.key->data(), end, id);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return id;
}

}  // namespace

std::expected<CheckedFinancePage, json::ReadError> check_finance_page(std::string_view body) {
  CheckedFinancePage page;
  auto read = for_each_row(body, page.left_out, [&](WBDetailReportItemV1 row) {
    ++page.rows;
    page.last_rrd_id = row.rrdId;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  // The cursor goes on from the last row the page holds, whether it read or not.
  if (!page.left_out.empty() && page.left_out.back().index + 1 == page.elements()) {
    page.last_rrd_id = named_rrd_id(page.left_out.back());
  }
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
  std::vector<json::LeftOutElement> left_out;
  (void)for_each_row(body, left_out, [&](WBDetailReportItemV1 row) {
    batch.push_back(v1_to_detail_report_item(std::move(row)));
    if (batch.size() == limit) hand_over();
  });
  hand_over();
}

}  // namespace quillon::market
