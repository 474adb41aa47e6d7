#include "market/wb/compliance_fetch.h"

#include <string>

#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {
namespace {

template <class Answer, class Reader>
std::expected<Answer, MarketplaceError> fetch_compliance(const WildberriesAdapter& adapter, std::string_view token,
                                                         std::string_view path, const QueryParams& query,
                                                         Reader read) {
  const BaseAdapter& client = adapter.client(HostRole::analytics);
  const std::string url = client.build_query(host_address(HostRole::analytics) + std::string{path}, query);
  auto answer = send_for_text(client, HttpMethod::get, url, default_headers(token));
  if (!answer) return std::unexpected(std::move(answer.error()));
  auto record = read(answer->text);
  if (!record) return std::unexpected(parse_failure(record.error()));
  return std::move(*record);
}

}  // namespace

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
  if (day) query.emplace("date", std::string{*day});
  return fetch_compliance<WBAntifraudResponse>(adapter, token, "/api/v1/analytics/antifraud-details", query,
                                               deserialize_wb_antifraud_response);
}

}  // namespace quillon::market
