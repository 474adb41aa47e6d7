/*
 * Runs a request together with the reading of its text as one attempt of the client, and turns an
 * error into text.
 */
#include "market/wb/answer_text.h"

namespace quillon::market {

std::expected<AnswerText, MarketplaceError> send_for_text(const BaseAdapter& client, HttpMethod method,
                                                          std::string_view url, const HeaderMap& headers,
                                                          std::optional<std::string_view> body) {
  return client.send_and_read(http_request(method, url, headers, body), reading_text([](AnswerText&& answer) {
                                // Nothing is left to check here: reading_text has already failed a
                                // body that broke off, so the text passes through, empty or not.
                                return std::expected<AnswerText, MarketplaceError>{std::move(answer)};
                              }));
}

std::string client_error_text(const MarketplaceError& error) {
  const auto* client_error = error.as<MarketplaceError::HttpClientBuildError>();
  return client_error != nullptr ? client_error->client_error : display_text(error);
}

}  // namespace quillon::market
