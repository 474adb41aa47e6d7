/*
 * Fetches public product cards over HTTP and turns the answer into records. A client is built once
 * from a checked address and a transport; each fetch then forms one URL and sends it through
 * single tries, sorting failures into client, status and parse errors. That sorting decides
 * whether another try follows, and the last error is what the caller gets when the tries run out.
 */
#include "app/wb_public/card_api.h"

#include <chrono>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/wb_public/texts.h"
#include "core/json/json.h"
#include "core/text/truncate.h"
#include "core/text/utf8.h"
#include "core/time/clock.h"
#include "market/http/base_url_check.h"
#include "market/wb/hosts.h"

namespace quillon::wb_public {
namespace {

constexpr std::chrono::seconds card_timeout{10};
constexpr std::size_t status_body_chars = 200;
constexpr std::chrono::seconds waits_after_try[] = {std::chrono::seconds{1}, std::chrono::seconds{2}};

// Only 4xx answers other than 429 are final: 404 stops at once, while 429, 503 and even a 302 that
// gets this far are tried again.
bool may_repeat(const CardApiError& error) {
  if (error.kind != CardApiError::Kind::status) return true;
  return error.status < 400 || error.status > 499 || error.status == 429;
}

std::expected<PublicCardResponse, CardApiError> one_try(const CardClient& client, const std::string& url) {
  using Kind = CardApiError::Kind;
  auto response = client.transport->perform(market::HttpRequest{.method = market::HttpMethod::get, .url = url});
  if (!response) return std::unexpected(CardApiError{.kind = Kind::client, .detail = response.error().text});
  // The status is judged before the body, so a 503 with an unreadable body is still reported as
  // status 503, with an empty detail.
  if (response->status < 200 || response->status > 299) {
    auto body = response->text();
    return std::unexpected(CardApiError{
        .kind = Kind::status,
        .status = response->status,
        .detail = body ? text::truncate_chars(*body, status_body_chars) : std::string{},
    });
  }
  // Checked before the reading, so that a body that arrived with an error counts as a client
  // failure and not as bad JSON.
  if (response->body_error) return std::unexpected(CardApiError{.kind = Kind::client, .detail = *response->body_error});
  auto answer = json::read<PublicCardResponse>(text::decode_lossy(response->body), json::Use::answer_text);
  if (!answer) return std::unexpected(CardApiError{.kind = Kind::parse, .detail = answer.error().text()});
  return std::move(*answer);
}

}  // namespace

std::string CardApiError::text() const {
  switch (kind) {
    case Kind::client:
      return fmt::format(fmt::runtime(texts::card_client_error), detail);
    case Kind::status:
      // `fmt::runtime` puts off the check of the placeholders until the call, so a text in `texts`
      // that no longer fits its arguments throws here instead of failing the build.
      return fmt::format(fmt::runtime(texts::card_status_error), status, detail);
    case Kind::parse:
      return fmt::format(fmt::runtime(texts::card_parse_error), detail);
  }
  return detail;
}

std::expected<CardClient, std::string> build_card_client() {
  std::string base_url = market::public_card_address();
  if (auto checked = market::check_base_url(base_url); !checked) return std::unexpected(checked.error());
  auto transport = market::CurlTransport::create(
      {.user_agent = std::string{texts::card_user_agent}, .timeout = card_timeout});
  if (!transport) return std::unexpected(transport.error());
  return CardClient{.transport = std::move(*transport), .base_url = std::move(base_url)};
}

std::string join_nm_ids(std::span<const std::int64_t> nm_ids) { return fmt::format("{}", fmt::join(nm_ids, ";")); }

std::expected<PublicCardResponse, CardApiError> fetch_public_cards(const CardClient& client,
                                                                   std::span<const std::int64_t> nm_ids,
                                                                   std::int64_t dest_id) {
  // The format takes the destination first and the SKU list second. An empty list is not caught
  // here and still sends a request.
  const std::string url = client.base_url + fmt::format(fmt::runtime(texts::card_query_format), dest_id,
                                                        join_nm_ids(nm_ids));
  CardApiError last_error;
  // The try count and the wait table belong together: tries 0 and 1 are followed by 1 s and 2 s,
  // try 2 by none. With 10 s per request a fully failing call can take about 33 s.
  for (std::size_t attempt = 0; attempt < 3; ++attempt) {
    auto answer = one_try(client, url);
    if (answer) return answer;
    if (!may_repeat(answer.error())) return answer;
    last_error = std::move(answer.error());
    if (attempt < std::size(waits_after_try)) time::active_clock().pause(waits_after_try[attempt]);
  }
  return std::unexpected(std::move(last_error));
}

}  // namespace quillon::wb_public
