/*
 * Fetches the stocks report: a request body is written key by key, sent, and its answer is logged
 * before it is decoded. The paging loop gathers the pages, pauses after full ones and decides
 * whether a failure spoils the download or only cuts it short. A second, looser reading of the
 * same answer text yields a diagnostic line and has no effect on the products returned.
 */
#include "market/wb/stocks/stock_products_fetch.h"

#include <chrono>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/text/plural_ru.h"
#include "core/text/truncate.h"
#include "market/http/status_text.h"
#include "market/wb/bearer_headers.h"
#include "market/wb/hosts.h"
#include "market/wb/stocks/stock_report_body.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

// The log line in read_page names this figure in its own text, so the two must change together.
constexpr std::size_t quoted_answer_chars = 500;

// The order of the calls is the order of the keys in the body, kept ascending from
// "availabilityFilters" to "stockType". The two shared helpers write their members at their place
// in that order.
std::string page_body(std::string_view start, std::string_view end, std::string_view stock_type, std::int32_t limit,
                      std::int32_t offset) {
  json::Writer writer;
  writer.begin_object();
  writer.key("availabilityFilters");
  writer.begin_array();
  for (const char* filter : {"deficient", "actual", "balanced", "nonActual", "nonLiquid", "invalidData"}) {
    writer.string(filter);
  }
  writer.end_array();
  write_current_period(writer, start, end);
  writer.key("limit");
  writer.integer(std::int64_t{limit});
  writer.key("offset");
  writer.integer(std::int64_t{offset});
  write_avg_orders_order(writer);
  writer.key("skipDeletedNm");
  writer.boolean(true);
  writer.key("stockType");
  writer.string(stock_type);
  writer.end_object();
  return std::move(writer).finish().value();
}

// Passes null through: a null value, a value that is no object and a missing key all give null, so
// lookups can be nested without checks between them. The result points into the given value and
// lives no longer than it.
const json::Value* member(const json::Value* value, const std::string& key) {
  const auto* object = value != nullptr ? value->get_if<json::Value::Object>() : nullptr;
  if (object == nullptr) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &found->second;
}

// The value as compact JSON, or `absent` as a JSON string.
std::string compact_or(const json::Value* value, std::string_view absent) {
  // A key that is present with null prints as null, which keeps it apart from an absent one,
  // printed as "MISSING" in quotes.
  return value != nullptr ? json::write(*value).value() : json::write(json::Value{std::string{absent}}).value();
}

// A body that breaks off reads as a text that is no page, which fails as Parse.
std::expected<json::RecordList<StockProductData>, MarketplaceError> read_page(const HttpResponse& response) {
  auto read = response.text();
  if (!read) {
    console::err_line(
        fmt::format("❌ [get_stocks_products] Ошибка чтения тела ответа: {}", display_text(read.error())));
  }
  // The replacement text keeps the steps below the same for both cases: the status is still
  // logged, and with a status other than 200 this text becomes the body quoted in the failure.
  const std::string text = read ? std::move(*read) : std::string{"Ошибка чтения тела"};
  const std::string status = status_text(response.status);
  console::out_line(fmt::format("📨 [stocks-report] Статус: {}, Ответ (первые 500 симв): {}", status,
                                text::truncate_chars(text, quoted_answer_chars)));
  // Comes after the log line, so that a refused answer is logged as well.
  if (response.status != 200) {
    return std::unexpected(MarketplaceError::ApiContract{http_failure_with_reason(response.status, text)});
  }
  auto page = read_stocks_products_response(text);
  if (!page) {
    console::err_line(fmt::format("❌ [get_stocks_products] Ошибка парсинга JSON ответа: {}", page.error().text()));
    return std::unexpected(parse_failure(page.error()));
  }
  console::out_line("✅ [get_stocks_products] Успешно десериализован ответ.");
  if (const auto sample = first_product_sample_line(text)) console::out_line(*sample);
  return std::move(page->data.items);
}

}  // namespace

std::optional<std::string> first_product_sample_line(std::string_view answer_text) {
  // Read as a generic JSON value, not as product records, so that an absent key can be seen. A
  // text that does not parse gives no line here; read_page reports such failures itself.
  const auto answer = json::read<json::Value>(answer_text, json::Use::answer_text);
  if (!answer) return std::nullopt;
  const auto* items = member(member(&*answer, "data"), "items");
  const auto* list = items != nullptr ? items->get_if<json::Value::Array>() : nullptr;
  if (list == nullptr || list->empty()) return std::nullopt;
  const json::Value& first = list->front();
  const json::Value* metrics = member(&first, "metrics");
  if (metrics == nullptr) return std::nullopt;
  // For a first product {"nmID":7,"metrics":{"ordersCount":3}} the line shows nmID=7 and
  // metrics.ordersCount=3, and "MISSING" for the other three figures.
  return fmt::format(
      "🔍 [RAW API] первый товар nmID={}, metrics.ordersCount={}, metrics.ordersSum={}, metrics.buyoutCount={}, "
      "metrics.buyoutSum={}",
      compact_or(member(&first, "nmID"), "?"), compact_or(member(metrics, "ordersCount"), "MISSING"),
      compact_or(member(metrics, "ordersSum"), "MISSING"), compact_or(member(metrics, "buyoutCount"), "MISSING"),
      compact_or(member(metrics, "buyoutSum"), "MISSING"));
}

std::expected<json::RecordList<StockProductData>, MarketplaceError> fetch_stock_products_page(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view start, std::string_view end,
    std::string_view stock_type, std::int32_t limit, std::int32_t offset) {
  const std::string body = page_body(start, end, stock_type, limit, offset);
  console::out_line(fmt::format("📝 [stocks-report] Тело запроса: {}", body));
  const std::string url = host_address(HostRole::analytics) + "/api/v2/stocks-report/products/products";
  return adapter.client(HostRole::analytics)
      .send_and_read(http_request(HttpMethod::post, url, bearer_json_headers(token), body), read_page);
}

// With 320 products the offsets are 0, 150 and 300: two full pages, each followed by a pause, then
// one of 20 that ends the loop. With exactly 300 the third page is empty and ends it.
std::expected<json::RecordList<StockProductData>, MarketplaceError> fetch_stock_products_all(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view start, std::string_view end,
    std::string_view stock_type) {
  json::RecordList<StockProductData> collected;
  for (std::int32_t offset = 0;; offset += stock_products_page_size) {
    auto page = fetch_stock_products_page(adapter, token, start, end, stock_type, stock_products_page_size, offset);
    if (!page) {
      // The count is zero only while the first page is being fetched, since the loop goes on only
      // after a full page. Left-out products count too, so a first page with no readable product
      // still makes a later failure end as a success.
      if (collected.element_count() == 0) return std::unexpected(std::move(page.error()));
      console::out_line(
          fmt::format("      ⚠️  Ошибка при загрузке следующей страницы: {}", display_text(page.error())));
      return collected;
    }
    console::out_line(fmt::format("      ✓ Получено {}", text::count_ru(page->size(), {"товар", "товара", "товаров"})));
    // Taken before the page is moved away. The line above prints only the products read, so it may
    // show fewer than 150 for a page that is full here.
    const bool full = page->element_count() >= static_cast<std::size_t>(stock_products_page_size);
    collected.append(std::move(*page));
    if (!full) return collected;
    // A wait that reports failure ends the download as Stopped and drops the pages gathered,
    // unlike a failed later page, which keeps them.
    if (!adapter.client(HostRole::analytics).wait(1s)) return std::unexpected(MarketplaceError::Stopped{});
  }
}

MarketplaceOperation<json::RecordList<StockProductData>> fetch_stock_products_all_entry(const WildberriesAdapter& adapter,
                                                                                   std::string token, std::string start,
                                                                                   std::string end,
                                                                                   std::string stock_type) {
  // The strings are moved into the closure because the fetch takes only views of them, which must
  // stay valid while it runs. The adapter is held by reference and must outlive the operation.
  return [&adapter, token = std::move(token), start = std::move(start), end = std::move(end),
          stock_type = std::move(stock_type)] { return fetch_stock_products_all(adapter, token, start, end, stock_type); };
}

}  // namespace quillon::market
