/*
 * Builds the URLs of the promotions calendar by hand, sends each as a GET and returns the list
 * found inside the answer's data. The three public functions share one path: calendar_url and a
 * query give the address, read_calendar_answer sends it and unwraps the record, and the function
 * moves its list out. Errors of sending and reading are passed on unchanged.
 */
#include "market/wb/promotions_fetch.h"

#include <fmt/format.h>
#include <initializer_list>
#include <string>
#include <utility>

#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

// The InvalidInput text below repeats this number by hand and has to follow it.
constexpr std::size_t max_details_ids = 100;

// The return type follows from the reader: decltype looks at the `data` member of the record it
// would give, without calling it. The member's declared type is used, so the data is returned by
// value, not as a reference into the local record.
template <class Reader>
auto read_calendar_answer(const WildberriesAdapter& adapter, std::string_view token, const std::string& url,
                          Reader read) -> std::expected<decltype(read(std::string_view{})->data), MarketplaceError> {
  auto record = adapter.client(HostRole::calendar)
                    .send_and_read(http_request(HttpMethod::get, url, default_headers(token)), reading_record(read));
  if (!record) return std::unexpected(std::move(record.error()));
  return std::move(record->data);
}

// The path has to start with a slash, since host_address ends without one.
std::string calendar_url(std::string_view path) { return host_address(HostRole::calendar) + std::string{path}; }

// The calendar's values (UTC date-times, numbers, true and false) go out as they are, unencoded.
std::string with_plain_query(std::string url, std::initializer_list<std::pair<std::string_view, std::string>> pairs) {
  // "?" goes before the first pair and "&" before the later ones, as in
  // "?promotionID=12&inAction=true&limit=1000". Values have to be fit for a URL already, as they
  // are appended as they come.
  char separator = '?';
  for (const auto& [key, value] : pairs) {
    url += fmt::format("{}{}={}", separator, key, value);
    separator = '&';
  }
  return url;
}

}  // namespace

std::expected<json::RecordList<WBPromotion>, MarketplaceError> get_calendar_promotions(const WildberriesAdapter& adapter,
                                                                                  std::string_view token,
                                                                                  std::string_view start,
                                                                                  std::string_view end) {
  const std::string url = with_plain_query(calendar_url("/api/v1/calendar/promotions"),
                                           {{"startDateTime", std::string{start}},
                                            {"endDateTime", std::string{end}},
                                            {"allPromo", "true"},
                                            {"limit", "1000"}});
  auto data = read_calendar_answer(adapter, token, url, read_wb_promotions_list);
  if (!data) return std::unexpected(std::move(data.error()));
  return std::move(data->promotions);
}

std::expected<json::RecordList<WBPromotionDetails>, MarketplaceError> get_promotion_details(
    const WildberriesAdapter& adapter, std::string_view token, std::span<const std::int64_t> promotion_ids) {
  // Checked first, because a URL built from no ids would name no promotion at all.
  if (promotion_ids.empty()) return json::RecordList<WBPromotionDetails>{};
  // Exactly 100 ids still go out; 101 are refused before a request is made.
  if (promotion_ids.size() > max_details_ids) {
    return std::unexpected(MarketplaceError::InvalidInput{
        fmt::format("promotion_ids: max 100 per request, got {}", promotion_ids.size())});
  }
  // The key repeats once per id, which a query map cannot hold.
  std::string url = calendar_url("/api/v1/calendar/promotions/details");
  // The ids 7 and 9 give "?promotionIDs=7&promotionIDs=9"; an id given twice is sent twice.
  char separator = '?';
  for (const std::int64_t id : promotion_ids) {
    url += fmt::format("{}promotionIDs={}", separator, id);
    separator = '&';
  }
  auto data = read_calendar_answer(adapter, token, url, read_wb_promotion_details_list);
  if (!data) return std::unexpected(std::move(data.error()));
  return std::move(data->promotions);
}

std::expected<json::RecordList<WBPromotionNomenclature>, MarketplaceError> get_promotion_nomenclatures(
    const WildberriesAdapter& adapter, std::string_view token, std::int64_t promotion_id, bool in_action) {
  // The flag is written as a word, since std::to_string would turn a bool into 1 or 0.
  const std::string url = with_plain_query(calendar_url("/api/v1/calendar/promotions/nomenclatures"),
                                           {{"promotionID", std::to_string(promotion_id)},
                                            {"inAction", in_action ? "true" : "false"},
                                            {"limit", "1000"}});
  auto data = read_calendar_answer(adapter, token, url, read_wb_promotion_nomenclatures_list);
  if (!data) return std::unexpected(std::move(data.error()));
  return std::move(data->nomenclatures);
}

}  // namespace quillon::market
