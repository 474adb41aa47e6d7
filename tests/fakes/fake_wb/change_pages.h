#pragma once
// The change lists of the statistics host (GET /api/v1/supplier/orders with flag 0, and the like)
// in pages, as the marketplace gives them: the records of the answer's array whose `lastChangeDate`
// is later than the request's `dateFrom` (a day or a date-time, percent-encoded as sent), in
// order, at most `rows` of them; an empty array once none is left. The next page is asked from the
// last record's `lastChangeDate`.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quillon::fakes {

// `query` raw; fails with a text when `body` holds no array.
std::expected<std::string, std::string> changed_since_page(std::string_view body, std::string_view query,
                                                           std::uint64_t rows);

}  // namespace quillon::fakes
