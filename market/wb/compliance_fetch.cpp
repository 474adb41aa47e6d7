/*
 * Reads compliance data from the analytics host by two roads. The labelling fines and the
 * anti-fraud details are one request each, made by fetch_compliance, which hands back the client's
 * error as it is. The penalties, measurements and deductions go through fetch_pages, which asks
 * for page after page, gathers the records in one list and reduces a failure to its display text.
 * On both roads the record is read inside send_and_read, so a body cut short counts as a failed
 * attempt and is asked again.
 */
#include "market/wb/compliance_fetch.h"

#include <chrono>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

// One GET whose whole answer is one record. `Answer` cannot be deduced from the arguments, so the
// caller names it, and it has to fit what `read` yields.
template <class Answer, class Reader>
std::expected<Answer, MarketplaceError> fetch_compliance(const WildberriesAdapter& adapter, std::string_view token,
                                                         std::string_view path, const QueryParams& query,
                                                         Reader read) {
  const BaseAdapter& client = adapter.client(HostRole::analytics);
  const std::string url = client.build_query(host_address(HostRole::analytics) + std::string{path}, query);
  return client.send_and_read(http_request(HttpMethod::get, url, default_headers(token)), reading_record(read));
}

// Both the `limit` sent and the measure of a full page in fetch_pages: the two must stay equal, or
// the paging would stop early or ask for pages past the end.
constexpr std::int32_t page_size = 1000;
constexpr std::chrono::seconds page_pause{70};

// The one method of the penalties and the warehouse measurements, told apart by its `tab`.
constexpr std::string_view measurement_report_path = "/api/v1/analytics/warehouse-measurements";

// Pages through `path` from `first_offset`, each request with the `fixed` pairs too; `read_page`
// turns a page's text into its answer record, whose `data.reports` are the page's records.
template <class Record, class PageReader>
PagedRecords<Record> fetch_pages(const WildberriesAdapter& adapter, std::string_view token, std::string_view path,
                                 const QueryParams& fixed, std::string_view date_from, std::string_view date_to,
                                 std::int32_t first_offset, PageReader read_page) {
  // With 2345 records and a first offset of 0 the loop asks at offsets 0, 1000 and 2000, pauses
  // twice (140 seconds) and ends on the 345 records of the third page. With exactly 2000 records
  // the second page is still full, so a third request is needed to find the end.
  const BaseAdapter& client = adapter.client(HostRole::analytics);
  const std::string endpoint = host_address(HostRole::analytics) + std::string{path};
  json::RecordList<Record> records;
  for (std::int32_t offset = first_offset;;) {
    // A fresh copy of the fixed pairs for each page, so that the offset of the page before does
    // not stay in the query.
    QueryParams query = fixed;
    query.insert({{"dateFrom", std::string{date_from}},
                  {"dateTo", std::string{date_to}},
                  {"limit", std::to_string(page_size)},
                  {"offset", std::to_string(offset)}});
    // `read_page` is copied into the reader, not moved, because the next page needs it again.
    auto page = client.send_and_read(
        http_request(HttpMethod::get, client.build_query(endpoint, query), default_headers(token)),
        reading_record(read_page));
    // Leaving here drops the pages gathered so far: a caller gets the whole period or an error,
    // never a part that looks complete.
    if (!page) return std::unexpected(display_text(page.error()));
    auto& reports = page->data.reports;
    // Counted before the move below empties the page. Records left out for not reading count too,
    // or one bad record would make a full page look like the last.
    const bool full = reports.element_count() >= static_cast<std::size_t>(page_size);
    records.append(std::move(reports));
    if (!full) return records;
    // The subtraction keeps the test itself from overflowing. An offset of 2147482647 may still
    // step to 2147483647, while 2147482648 fails here, before the pause is spent.
    if (offset > std::numeric_limits<std::int32_t>::max() - page_size) {
      return std::unexpected(fmt::format("Слишком много страниц ответа (смещение {})", offset));
    }
    offset += page_size;
    // Reached only when another page is to follow, so neither the first request nor the last page
    // costs a pause. A wait that returns false ends the call as Stopped.
    if (!client.wait(page_pause)) return std::unexpected(display_text(MarketplaceError::Stopped{}));
  }
}

}  // namespace

PagedRecords<WBMeasurementPenalty> fetch_measurement_penalties(const WildberriesAdapter& adapter,
                                                               std::string_view token, std::string_view date_from,
                                                               std::string_view date_to, std::int32_t first_offset) {
  return fetch_pages<WBMeasurementPenalty>(adapter, token, measurement_report_path, {{"tab", "penalty"}}, date_from,
                                           date_to, first_offset, read_wb_measurement_penalties_response);
}

PagedRecords<WBWarehouseMeasurement> fetch_warehouse_measurements(const WildberriesAdapter& adapter,
                                                                  std::string_view token,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to,
                                                                  std::int32_t first_offset) {
  return fetch_pages<WBWarehouseMeasurement>(adapter, token, measurement_report_path, {{"tab", "measurement"}},
                                             date_from, date_to, first_offset,
                                             read_wb_warehouse_measurements_response);
}

PagedRecords<WBDeduction> fetch_deductions(const WildberriesAdapter& adapter, std::string_view token,
                                           std::string_view date_from, std::string_view date_to,
                                           std::int32_t first_offset) {
  // No fixed pairs here: the dates, the limit and the offset are the whole query.
  return fetch_pages<WBDeduction>(adapter, token, "/api/analytics/v1/deductions", {}, date_from, date_to,
                                  first_offset, read_wb_deductions_response);
}

std::expected<WBGoodsLabelingResponse, MarketplaceError> fetch_goods_labeling(const WildberriesAdapter& adapter,
                                                                             std::string_view token,
                                                                             std::string_view date_from,
                                                                             std::string_view date_to) {
  return fetch_compliance<WBGoodsLabelingResponse>(
      adapter, token, "/api/v1/analytics/goods-labeling",
      {{"dateFrom", std::string{date_from}}, {"dateTo", std::string{date_to}}}, deserialize_wb_goods_labeling_response);
}

std::expected<WBAntifraudResponse, MarketplaceError> fetch_antifraud_details(const WildberriesAdapter& adapter,
                                                                            std::string_view token,
                                                                            std::optional<std::string_view> day) {
  QueryParams query;
  // Without a day the key is absent from the query, not sent with an empty value.
  if (day) query.emplace("date", std::string{*day});
  return fetch_compliance<WBAntifraudResponse>(adapter, token, "/api/v1/analytics/antifraud-details", query,
                                               deserialize_wb_antifraud_response);
}

}  // namespace quillon::market
