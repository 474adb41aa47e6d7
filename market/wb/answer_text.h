#pragma once
// The common road of a request: send through the host client and read the answer's text as one
// attempt (BaseAdapter::send_and_read), so that a body that breaks off is asked again.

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

// A reader of an answer's text (AnswerText&& to an expected record) as a reader of the answer for
// BaseAdapter::send_and_read: a body that broke off fails as the client's error (HttpClientBuildError)
// before `read` sees it.
template <class TextReader>
auto reading_text(TextReader read) {
  return [read = std::move(read)](HttpResponse&& response) mutable -> std::invoke_result_t<TextReader&, AnswerText&&> {
    const std::uint16_t status = response.status;
    auto text = std::move(response).take_text();
    if (!text) return std::unexpected(std::move(text.error()));
    return read(AnswerText{status, std::move(*text)});
  };
}

// The same for a record reader (text to std::expected<Record, json::ReadError>): a text that does
// not read as the record fails as parse_failure says, Parse (asked again) for a text cut short or
// broken, NotTheRecord (final) for well-formed JSON that is not the record.
template <class RecordReader>
auto reading_record(RecordReader read) {
  using Record = typename std::invoke_result_t<RecordReader&, std::string_view>::value_type;
  return reading_text([read = std::move(read)](AnswerText&& answer) mutable -> std::expected<Record, MarketplaceError> {
    auto record = read(std::string_view{answer.text});
    if (!record) return std::unexpected(parse_failure(record.error()));
    return std::move(*record);
  });
}

// The answer's text alone, a body that broke off asked again; the last failure comes back as
// send_and_read gives it.
std::expected<AnswerText, MarketplaceError> send_for_text(const BaseAdapter& client, HttpMethod method,
                                                          std::string_view url, const HeaderMap& headers,
                                                          std::optional<std::string_view> body = {});

// The HTTP client's own text of a body that could not be read (HttpClientBuildError), else the
// error's display text.
std::string client_error_text(const MarketplaceError& error);

// The operations that decode only status 200: another 2xx status is ApiContract "Ошибка HTTP " and
// the body (empty when it cannot be read); a 200 body that cannot be read, or that `read` refuses as
// no JSON, is HttpClientBuildError (asked again); well-formed JSON that `read` refuses is
// NotTheRecord (final).
template <class Reader>
auto read_status_200(const HttpResponse& response, Reader read)
    -> std::expected<typename std::invoke_result_t<Reader, std::string_view>::value_type, MarketplaceError> {
  if (response.status != 200) {
    return std::unexpected(MarketplaceError::ApiContract{"Ошибка HTTP " + response.text().value_or(std::string{})});
  }
  auto text = response.text();
  if (!text) return std::unexpected(std::move(text.error()));
  auto record = read(*text);
  if (!record && record.error().well_formed) return std::unexpected(not_the_record(record.error()));
  if (!record) return std::unexpected(MarketplaceError::HttpClientBuildError{record.error().text()});
  return std::move(*record);
}

// Empty, or status 204: the answers that mean "no data" where an operation has such a case.
inline bool is_no_data(const AnswerText& answer) { return answer.text.empty() || answer.status == 204; }

}  // namespace quillon::market
