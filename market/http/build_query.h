#pragma once
// Appending a query string to a URL.

#include <string>
#include <string_view>

#include "market/http/http_types.h"

namespace quillon::market {

// `url` with "?" (or "&" when it holds a "?" already) and key=value pairs joined by "&". Every byte of
// a key or value other than A-Z, a-z, 0-9, "-", ".", "_" and "~" is written as "%XX". An empty map
// leaves the URL unchanged.
std::string build_query(std::string_view url, const QueryParams& params);

// `text` with every byte outside that unreserved set written as "%XX", as build_query writes keys and values.
std::string percent_encode(std::string_view text);

}  // namespace quillon::market
