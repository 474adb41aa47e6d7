/*
 * Fetches the advertising spend of a period with one GET request and turns the answer into a
 * record list, reporting progress on the console. The result passes through two layers: the outer
 * expected carries a failure, the inner optional tells an answer without data from one that was
 * parsed.
 */
#include "market/wb/advert/ad_spend_fetch.h"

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

using Spend = json::RecordList<WBAdSpendItem>;

}  // namespace

std::expected<Spend, MarketplaceError> fetch_ad_spend(const WildberriesAdapter& adapter, std::string_view token,
                                                      std::string_view from, std::string_view to) {
  console::out_line(fmt::format("💸 [ad_spend] Загрузка затрат: {} → {}", from, to));
  const std::string url = fmt::format("{}/adv/v1/upd?from={}&to={}", host_address(HostRole::advert), from, to);
  // None: the answer says there is no data.
  auto spend = adapter.client(HostRole::advert)
                   .send_and_read(http_request(HttpMethod::get, url, default_headers(token)),
                                  reading_text([](AnswerText&& answer)
                                                   -> std::expected<std::optional<Spend>, MarketplaceError> {
                                    // Checked before parsing, because an empty body is not valid
                                    // JSON and would otherwise come back as a read error instead
                                    // of an empty period.
                                    if (is_no_data(answer)) return std::nullopt;
                                    return log_ad_spend_parse_error(read_wb_ad_spend_items(answer.text), answer.text);
                                  }));
  if (!spend) return std::unexpected(std::move(spend.error()));
  if (!*spend) {
    console::out_line("💸 [ad_spend] Нет данных за период");
    return {};
  }
  console::out_line(fmt::format("💸 [ad_spend] Получено {}", text::count_ru((*spend)->size(), {"запись", "записи", "записей"})));
  // The first dereference opens the expected and the second the optional; both were checked above.
  return std::move(**spend);
}

}  // namespace quillon::market
