#pragma once
// The client of the marketplace's public product-card service: one GET of "/cards/v4/detail" per
// chunk of SKUs and destination, presented as a desktop browser (no token, no cookie, no other
// header), with its own three tries. Requests are meant to be sent one after another on one client;
// the waits between tries go through the active clock, hold no lock and are never interrupted.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "app/wb_public/card_records.h"
#include "market/http/curl_transport.h"

namespace quillon::wb_public {

// The failure of one card request. Its text goes into the refresh run's warnings.
struct CardApiError {
  enum class Kind { client, status, parse };
  Kind kind = Kind::client;
  std::uint16_t status = 0;  // for `status`
  // The transport's text (`client`), the first 200 characters of the body (`status`), the reader's
  // text (`parse`).
  std::string detail;

  // "HTTP client error: {}", "HTTP status {}: {}" or "JSON parse error: {}".
  std::string text() const;
};

struct CardClient {
  std::shared_ptr<market::CurlTransport> transport;
  std::string base_url;  // the card host, without a trailing slash
};

// The client for the card host of market/wb/hosts (User-Agent of a desktop browser, 10 s per
// request); fails with the text of a refused address or of the transport.
std::expected<CardClient, std::string> build_card_client();

// "1;22;333"; an empty list gives "".
std::string join_nm_ids(std::span<const std::int64_t> nm_ids);

// The answer for `nm_ids` at the destination `dest_id`. A client or parse error, a 5xx and a 429 are
// tried again after 1 s and then 2 s (three tries at most); another 4xx is returned at once.
std::expected<PublicCardResponse, CardApiError> fetch_public_cards(const CardClient& client,
                                                                   std::span<const std::int64_t> nm_ids,
                                                                   std::int64_t dest_id);

}  // namespace quillon::wb_public
