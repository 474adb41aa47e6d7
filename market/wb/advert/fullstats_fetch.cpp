/*
 * Fetches full statistics for a list of campaigns by splitting the ids into batches, one GET
 * request each, and joining the answers in batch order. Requests are paced by a counter that
 * forces a wait after every third answered batch. Each response is sorted into a failure, an empty
 * answer or parsed records, and the first failure ends the whole call.
 */
#include "market/wb/advert/fullstats_fetch.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/console.h"
#include "core/text/plural_ru.h"
#include "core/text/truncate.h"
#include "market/errors/debug_form.h"
#include "market/http/status_text.h"
#include "market/wb/answer_text.h"
#include "market/wb/bearer_headers.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t batch_size = 50;
constexpr int requests_before_pause = 3;
constexpr auto pause_length = 20s;
constexpr std::size_t quoted_body_chars = 500;
constexpr text::RuNoun campaigns_genitive{"кампании", "кампаний", "кампаний"};  // «для 1 кампании»

bool is_blank_or_null(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  // Blanks are trimmed at both ends first, so " null\n" matches with first = 1 and a length of 4.
  // The comparison is exact: a quoted "null" or an upper-case one goes on to the parser.
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return true;
  return text.substr(first, text.find_last_not_of(blanks) - first + 1) == "null";
}

// The batch's statistics; an empty or "null" answer gives none.
std::expected<json::RecordList<CampaignStat>, MarketplaceError> read_batch(const HttpResponse& response,
                                                                           std::span<const std::int64_t> ids) {
  if (response.status != 200) {
    // If the body can't be read, an empty text takes its place, so the caller still gets the HTTP
    // status instead of a second error hiding it.
    std::string body = response.text().value_or(std::string{});
    console::err_line(fmt::format("❌ Ошибка получения статистики для кампаний {}: HTTP {}: {}", debug_list(ids),
                                  status_text(response.status), body));
    return std::unexpected(MarketplaceError::Http{response.status, std::move(body)});
  }
  auto text = response.text();
  if (!text) {
    return std::unexpected(
        MarketplaceError::ResponseReadError{"Ошибка чтения тела ответа fullstats: " + client_error_text(text.error())});
  }
  // Must come before parsing: a blank body is not JSON, and a period without data is a normal
  // answer that should not fail the other batches.
  if (is_blank_or_null(*text)) {
    console::out_line(fmt::format("   ℹ️ API вернул null/пусто для {} — нет данных за период, пропускаем",
                                  text::count_ru(ids.size(), campaigns_genitive)));
    return json::RecordList<CampaignStat>{};
  }
  auto stats = read_campaign_stats(*text);
  if (!stats) {
    console::err_line("❌ Ошибка десериализации ответа /adv/v3/fullstats:");
    console::err_line("   Ошибка: " + stats.error().text());
    console::err_line("   Тело ответа (первые 500 символов): " + text::truncate_chars(*text, quoted_body_chars));
    return std::unexpected(parse_failure(stats.error()));
  }
  console::out_line(
      fmt::format("   ✅ Получено {} статистики для {}", text::count_ru(stats->size(), {"запись", "записи", "записей"}),
                  text::count_ru(ids.size(), campaigns_genitive)));
  return std::move(*stats);
}

}  // namespace

// Success means every batch was read; records collected before a failure are dropped with it.
// `ids` is taken by value and must stay unchanged during the loop, because each batch is a view
// into it. With no ids nothing is sent and the result is empty.
std::expected<json::RecordList<CampaignStat>, MarketplaceError> fetch_campaign_fullstats(
    const WildberriesAdapter& adapter, std::string_view token, std::vector<std::int64_t> ids,
    std::string_view begin_date, std::string_view end_date) {
  const BaseAdapter& client = adapter.client(HostRole::advert);
  const HeaderMap headers = bearer_headers(token);
  json::RecordList<CampaignStat> collected;
  int answered = 0;
  for (std::size_t start = 0; start < ids.size(); start += batch_size) {
    // The last batch takes what remains: 170 ids make batches of 50, 50, 50 and 20.
    const std::span<const std::int64_t> batch{ids.data() + start, std::min(batch_size, ids.size() - start)};
    // Checked before sending, not after, so the wait happens only when another batch follows: 150
    // ids need no pause, 170 ids wait once before the fourth request.
    if (answered == requests_before_pause) {
      console::out_line(fmt::format("   ⏳ Достигнут лимит запросов ({} за {} сек). Ожидание...",
                                    requests_before_pause, pause_length.count()));
      // A false result means the wait was broken off, which ends the call as Stopped and not as an
      // HTTP or parse failure.
      if (!client.wait(pause_length)) return std::unexpected(MarketplaceError::Stopped{});
      answered = 0;
    }
    // Written without escaping: the ids' commas are the list's own separators.
    const std::string url = fmt::format("{}/adv/v3/fullstats?ids={}&beginDate={}&endDate={}",
                                        host_address(HostRole::advert), fmt::join(batch, ","), begin_date, end_date);
    auto stats = client.send_and_read(http_request(HttpMethod::get, url, headers),
                                      [&](const HttpResponse& response) { return read_batch(response, batch); });
    if (!stats) return std::unexpected(std::move(stats.error()));
    ++answered;
    collected.append(std::move(*stats));
  }
  return collected;
}

}  // namespace quillon::market
