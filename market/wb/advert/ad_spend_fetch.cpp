#include "market/wb/advert/ad_spend_fetch.h"

#include <string>

#include <fmt/format.h>

#include "core/console.h"
#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"
#include "market/wb/parse_logs.h"

namespace quillon::market {

std::expected<std::vector<WBAdSpendItem>, MarketplaceError> fetch_ad_spend(const WildberriesAdapter& adapter,
                                                                          std::string_view token,
                                                                          std::string_view from, std::string_view to) {
  console::out_line(fmt::format("💸 [ad_spend] Загрузка затрат: {} → {}", from, to));
  const std::string url = fmt::format("{}/adv/v1/upd?from={}&to={}", host_address(HostRole::advert), from, to);
  auto answer = send_for_text(adapter.client(HostRole::advert), HttpMethod::get, url, default_headers(token));
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (is_no_data(*answer)) {
    console::out_line("💸 [ad_spend] Нет данных за период");
    return {};
  }
  auto spend = log_ad_spend_parse_error(read_wb_ad_spend_items(answer->text), answer->text);
  if (spend) console::out_line(fmt::format("💸 [ad_spend] Получено {} записей", spend->size()));
  return spend;
}

}  // namespace quillon::market
