#include "market/wb/answer_text.h"

namespace quillon::market {

std::expected<AnswerText, MarketplaceError> send_for_text(const BaseAdapter& client, HttpMethod method,
                                                          std::string_view url, const HeaderMap& headers,
                                                          std::optional<std::string_view> body) {
  auto response = client.send_with_retry(method, url, headers, body);
  if (!response) return std::unexpected(std::move(response.error()));
  auto text = std::move(*response).take_text();
  if (!text) return std::unexpected(std::move(text.error()));
  return AnswerText{response->status, std::move(*text)};
}

std::string client_error_text(const MarketplaceError& error) {
  const auto* client_error = error.as<MarketplaceError::HttpClientBuildError>();
  return client_error != nullptr ? client_error->client_error : display_text(error);
}

}  // namespace quillon::market
