/*
 * Downloads a period's product statistics page by page and flattens them into analytics rows,
 * reporting progress on the console. The period is checked first; then one request is built and
 * sent again with a growing offset, and products are turned into rows after the last page.
 * Products that did not read travel beside the good ones, from the page lists into the result. An
 * error on a later page drops what the earlier pages brought.
 */
#include "market/wb/sales_funnel/sales_funnel_fetch.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/sales_funnel/sales_funnel_rows.h"

namespace quillon::market {
namespace {

using Products = json::RecordList<WBSalesFunnelProduct>;

// Appends whole pieces because "═" takes three bytes in UTF-8, while std::string's fill
// constructor repeats a single char.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// A framed one-line box, with an empty line before and after it.
void print_box(std::string_view message, std::size_t padding) {
  // The rule is 60 columns wide, and the message line has to match it. The caller passes the
  // padding, since the byte length of a Cyrillic text is not its width on screen: two spaces, a
  // failure title of 33 columns (the emoji taking two) and 25 of padding make 60.
  const std::string rule = repeated("═", 60);
  console::out_line("");
  console::out_line("╔" + rule + "╗");
  console::out_line(fmt::format("║  {}{}║", message, std::string(padding, ' ')));
  console::out_line("╚" + rule + "╝");
  console::out_line("");
}

void print_failure(const MarketplaceError& error) {
  console::out_line("");
  console::out_line("❌ ОШИБКА при получении аналитики!");
  console::out_line("❌ Детали ошибки: " + debug_form(error));
  print_box("❌ ОШИБКА ПРИ ПОЛУЧЕНИИ АНАЛИТИКИ", 25);
}

void print_empty_list_hints() {
  console::out_line("");
  console::out_line("⚠️  ВНИМАНИЕ: Возвращен пустой список товаров!");
  console::out_line("   Возможные причины:");
  console::out_line("   1️⃣  В аккаунте нет товаров за этот период");
  console::out_line("   3️⃣  Период слишком свежий (данные обновляются с задержкой)");
  console::out_line("   4️⃣  Нет данных в WB за указанный период");
}

// The two steps fail differently: a body that cannot be read is ResponseReadError, a body that
// does not parse goes through parse_failure. The HTTP status is not looked at here.
std::expected<Products, MarketplaceError> read_page(const HttpResponse& response) {
  auto text = response.text();
  if (!text) {
    const std::string client_error = client_error_text(text.error());
    console::err_line("❌ Ошибка чтения ответа: " + client_error);
    return std::unexpected(MarketplaceError::ResponseReadError{client_error});
  }
  auto answer = read_wb_sales_funnel_products(*text);
  if (!answer) {
    console::err_line("❌ Ошибка парсинга JSON: " + answer.error().text());
    console::err_line("   Попытка распарсить ответ: " + *text);
    return std::unexpected(parse_failure(answer.error()));
  }
  return std::move(answer->data.products);
}

std::expected<Products, MarketplaceError> fetch_page(const BaseAdapter& client, const std::string& url,
                                                     const HeaderMap& headers, const WBSalesFunnelRequest& request) {
  return client.send_and_read(http_request(HttpMethod::post, url, headers, json::write(request).value()), read_page);
}

// The request is taken by value, so the loop can advance the offset in its own copy. With a limit
// of 1000 and 2500 products the offsets are 0, 1000 and 2000, and the third page, 500 long, ends
// the loop; with exactly 2000 products an empty third page does. The limit must be at least 1, or
// each page would count as full.
std::expected<Products, MarketplaceError> fetch_all_pages(const WildberriesAdapter& adapter, std::string_view token,
                                                          WBSalesFunnelRequest request) {
  const std::string url = host_address(HostRole::analytics) + "/api/analytics/v3/sales-funnel/products";
  const HeaderMap headers = default_headers(token);
  Products products;
  for (;;) {
    auto page = fetch_page(adapter.client(HostRole::analytics), url, headers, request);
    if (!page) return std::unexpected(std::move(page.error()));
    // Taken before the page is moved away. Left-out products count too: 997 read and 3 left out of
    // 1000 is still a full page, and more may follow.
    const bool full = page->element_count() >= static_cast<std::size_t>(request.limit);
    products.append(std::move(*page));
    if (!full) return products;
    request.offset += request.limit;
  }
}

}  // namespace

std::expected<AnalyticsResult, MarketplaceError> get_sales_funnel_products(const WildberriesAdapter& adapter,
                                                                          std::string_view token,
                                                                          const AnalyticsParams& params) {
  // Checked before anything is sent, so a bad period costs no request.
  if (auto checked = check_funnel_period(params); !checked) {
    console::err_line("❌ " + checked.error());
    return std::unexpected(MarketplaceError::ApiContract{std::move(checked.error())});
  }
  auto products = fetch_all_pages(adapter, token, funnel_request(params, time::active_clock().now().utc));
  if (!products) {
    print_failure(products.error());
    return std::unexpected(std::move(products.error()));
  }
  console::out_line("");
  console::out_line("✅ УСПЕШНО ПОЛУЧЕНЫ ДАННЫЕ!");
  console::out_line(fmt::format("✅ Получено товаров: {}", products->size()));
  AnalyticsResult result;
  // Moved out before the empty check, so that a result without rows still carries the products
  // that did not read.
  result.left_out = std::move(products->left_out);
  if (!result.left_out.empty()) {
    console::out_line(fmt::format("⚠️  Пропущено товаров, которые не читаются: {}", result.left_out.size()));
  }
  // An empty list is a success without rows: the hints are printed in place of the closing box.
  if (products->empty()) {
    print_empty_list_hints();
    return result;
  }
  for (const WBSalesFunnelProduct& product : *products) {
    std::ranges::move(sales_funnel_to_analytics(product, params.date_from), std::back_inserter(result.data));
  }
  print_box("✅ АНАЛИТИКА УСПЕШНО ЗАГРУЖЕНА", 28);
  return result;
}

MarketplaceOperation<AnalyticsResult> get_sales_funnel_products_entry(const WildberriesAdapter& adapter,
                                                                      std::string token, AnalyticsParams params) {
  // The closure owns the token and the parameters, as it may run after the caller's own are gone.
  // The adapter is held by reference and must outlive the operation.
  return [&adapter, token = std::move(token), params = std::move(params)] {
    return get_sales_funnel_products(adapter, token, params);
  };
}

}  // namespace quillon::market
