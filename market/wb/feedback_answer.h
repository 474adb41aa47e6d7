#pragma once
// Posting an answer to a buyer's review: POST <feedbacks host>/api/v1/feedbacks/answer with
// default_headers(token) and the compact body {"id":…,"text":…}. A second post could be a second
// answer on the marketplace, so the request is sent again only where it surely was not taken (a 429
// answer, a connection that could not be made); any other failure ends it. The answer's body is never
// looked at.

#include <expected>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

std::expected<void, MarketplaceError> post_feedback_answer(const WildberriesAdapter& adapter, std::string_view token,
                                                           std::string_view review_id, std::string_view text);

}  // namespace quillon::market
