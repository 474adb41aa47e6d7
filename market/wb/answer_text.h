#pragma once
// The common road of a request: send through the host client and read the answer as text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "market/errors/marketplace_error.h"
#include "market/http/base_adapter.h"

namespace quillon::market {

struct AnswerText {
  std::uint16_t status = 0;  // from 200 to 299
  std::string text;          // lossy UTF-8
};

// Failures of send_with_retry come back unchanged; a body that broke off is HttpClientBuildError.
std::expected<AnswerText, MarketplaceError> send_for_text(const BaseAdapter& client, HttpMethod method,
                                                          std::string_view url, const HeaderMap& headers,
                                                          std::optional<std::string_view> body = {});

// The HTTP client's own text of a body that could not be read (HttpClientBuildError), else the
// error's display text.
std::string client_error_text(const MarketplaceError& error);

// The operations that decode only status 200: another 2xx status is ApiContract "Ошибка HTTP " and
// the body (empty when it cannot be read); a 200 body that cannot be read, or that `read` refuses, is
// HttpClientBuildError.
template <class Reader>
auto read_status_200(const HttpResponse& response, Reader read)
    -> std::expected<typename std::invoke_result_t<Reader, std::string_view>::value_type, MarketplaceError> {
  if (response.status != 200) {
    return std::unexpected(MarketplaceError::ApiContract{"Ошибка HTTP " + response.text().value_or(std::string{})});
  }
  auto text = response.text();
  if (!text) return std::unexpected(std::move(text.error()));
  auto record = read(*text);
  if (!record) return std::unexpected(MarketplaceError::HttpClientBuildError{record.error().text()});
  return std::move(*record);
}

// Empty, or status 204: the answers that mean "no data" where an operation has such a case.
inline bool is_no_data(const AnswerText& answer) { return answer.text.empty() || answer.status == 204; }

}  // namespace quillon::market
