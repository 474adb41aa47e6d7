/*
 * Builds the header maps that carry the token after "Bearer ", the JSON map growing out of the
 * plain one.
 */
#include "market/wb/bearer_headers.h"

#include <string>

namespace quillon::market {

HeaderMap bearer_headers(std::string_view token) { return {{"Authorization", "Bearer " + std::string{token}}}; }

HeaderMap bearer_json_headers(std::string_view token) {
  HeaderMap headers = bearer_headers(token);
  headers.emplace("Content-Type", "application/json");
  return headers;
}

}  // namespace quillon::market
