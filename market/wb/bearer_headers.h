#pragma once
// The header maps of the operations that send the token after "Bearer " (the stock reports and the
// advertising statistics), unlike default_headers, which sends it as stored.

#include <string_view>

#include "market/http/http_types.h"

namespace quillon::market {

// {"Authorization": "Bearer " + token}.
HeaderMap bearer_headers(std::string_view token);

// bearer_headers with "Content-Type": "application/json".
HeaderMap bearer_json_headers(std::string_view token);

}  // namespace quillon::market
