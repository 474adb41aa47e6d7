/*
 * Fetches one product's stock figures by size and can list the records of the answer that did not
 * read. The body is written key by key, posted once without paging, and decoded through the
 * status-200 reader. The left-out records sit in three places of the decoded data and are gathered
 * by a separate call, which the fetch does not make itself.
 */
#include "market/wb/stocks/stocks_sizes_fetch.h"

#include <string>

#include "core/json/writer.h"
#include "market/wb/answer_text.h"
#include "market/wb/bearer_headers.h"
#include "market/wb/hosts.h"
#include "market/wb/stocks/stock_report_body.h"

namespace quillon::market {
namespace {

// The keys go out in ascending order, which is why the shared "orderBy" member is written between
// "nmID" and "stockType".
std::string sizes_body(std::int64_t nm_id, std::string_view start, std::string_view end, std::string_view stock_type,
                       bool include_office) {
  json::Writer writer;
  writer.begin_object();
  write_current_period(writer, start, end);
  writer.key("includeOffice");
  writer.boolean(include_office);
  writer.key("nmID");
  writer.integer(nm_id);
  write_avg_orders_order(writer);
  writer.key("stockType");
  writer.string(stock_type);
  writer.end_object();
  return std::move(writer).finish().value();
}

}  // namespace

std::expected<StocksSizesResponse, MarketplaceError> fetch_stocks_sizes(const WildberriesAdapter& adapter,
                                                                       std::string_view token, std::int64_t nm_id,
                                                                       std::string_view start, std::string_view end,
                                                                       std::string_view stock_type,
                                                                       bool include_office) {
  const std::string url = host_address(HostRole::analytics) + "/api/v2/stocks-report/products/sizes";
  return adapter.client(HostRole::analytics)
      .send_and_read(http_request(HttpMethod::post, url, bearer_json_headers(token),
                                  sizes_body(nm_id, start, end, stock_type, include_office)),
                     [](const HttpResponse& response) { return read_status_200(response, read_stocks_sizes_response); });
}

// Copies the notes and leaves the data as it is. Offices come from the top-level list first, then
// from each size in order: one left out at the top and two within a size give three.
SizesLeftOut sizes_left_out(const StocksSizesData& data) {
  SizesLeftOut left_out{.sizes = data.sizes.left_out, .offices = data.offices.left_out};
  for (const SizeData& size : data.sizes) {
    left_out.offices.insert(left_out.offices.end(), size.offices.left_out.begin(), size.offices.left_out.end());
  }
  return left_out;
}

}  // namespace quillon::market
