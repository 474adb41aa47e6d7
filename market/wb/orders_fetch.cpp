/*
 * Asks the statistics host for the seller's orders with one GET, reads the body into a record list
 * and prints the request and the resulting counts. The overload taking a day only formats it and
 * hands over to the text overload, which does the work. Errors of sending or reading go back to
 * the caller, while an answer without data becomes an empty list.
 */
#include "market/wb/orders_fetch.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/console.h"
#include "core/text/plural_ru.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {
namespace {

using Orders = json::RecordList<WBOrdersItem>;

}  // namespace

std::expected<Orders, MarketplaceError> fetch_orders_v1(const WildberriesAdapter& adapter, std::string_view token,
                                                        std::string_view date_from, std::uint8_t flag) {
  const BaseAdapter& client = adapter.client(HostRole::statistics);
  const std::string from{date_from};
  const unsigned flag_number = flag;
  const std::string url = client.build_query(host_address(HostRole::statistics) + "/api/v1/supplier/orders",
                                             {{"dateFrom", from}, {"flag", std::to_string(flag_number)}});
  console::out_line(fmt::format("📦 [orders v1] Запрос: dateFrom={} (flag={})", from, flag_number));
  // None: the answer says there is no data.
  auto orders = client.send_and_read(
      http_request(HttpMethod::get, url, default_headers(token)),
      reading_text([](AnswerText&& answer) -> std::expected<std::optional<Orders>, MarketplaceError> {
        // Tested before parsing, because an empty body is not JSON and would otherwise end as a
        // parse error.
        if (is_no_data(answer)) return std::nullopt;
        return log_orders_parse_error(read_wb_orders_items(answer.text), answer.text);
      }));
  if (!orders) return std::unexpected(std::move(orders.error()));
  // Success with an empty list, not an error; no count is printed for it.
  if (!*orders) return {};
  console::out_line(
      fmt::format("📦 [orders v1] Получено {} (flag={}, from {})",
                  text::count_ru((*orders)->size(), {"заказ", "заказа", "заказов"}), flag_number, from));
  // Orders that do not read do not fail the call; they show only here and in the list's left_out.
  if (!(*orders)->left_out.empty()) {
    console::out_line(fmt::format("📦 [orders v1] Пропущено {}, которые не читаются",
                                  text::count_ru((*orders)->left_out.size(), {"заказ", "заказа", "заказов"})));
  }
  // The outer star opens the expected, the inner one the optional; both were checked above.
  return std::move(**orders);
}

std::expected<Orders, MarketplaceError> fetch_orders_v1(const WildberriesAdapter& adapter, std::string_view token,
                                                        time::CalendarDay date_from, std::uint8_t flag) {
  return fetch_orders_v1(adapter, token, time::format_day(date_from), flag);
}

}  // namespace quillon::market
