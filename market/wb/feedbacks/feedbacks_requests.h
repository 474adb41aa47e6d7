#pragma once
// The four GET requests of the feedbacks API host the reputation synchronisation makes, each with
// default_headers(token), and the decoding of their envelopes: a page of reviews, a page of
// questions, the seller's rating and the new-items flag. Failures of the request come back
// unchanged; a body that is no such envelope is Parse; a page whose envelope has `error` true is
// ApiContract "ответ с "error": true: " and its `errorText`. Of an envelope only `data` is returned.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/records/feedbacks/envelope.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// One page of a review or question list: "isAnswered", "take", "skip", "order" and, only when
// given, "dateFrom" and "dateTo" (seconds since 1970-01-01 UTC).
struct FeedbackPageRequest {
  bool is_answered = false;
  std::int32_t take = 5000;
  std::int32_t skip = 0;
  std::string order = "dateDesc";
  std::optional<std::int64_t> date_from;
  std::optional<std::int64_t> date_to;
};

// GET /api/v1/feedbacks.
std::expected<WBFeedbacksListData, MarketplaceError> fetch_feedbacks_page(const WildberriesAdapter& adapter,
                                                                         std::string_view token,
                                                                         const FeedbackPageRequest& page);
// GET /api/v1/questions.
std::expected<WBQuestionsListData, MarketplaceError> fetch_questions_page(const WildberriesAdapter& adapter,
                                                                         std::string_view token,
                                                                         const FeedbackPageRequest& page);
// GET /api/common/v1/rating.
std::expected<WBSellerRatingData, MarketplaceError> fetch_seller_rating(const WildberriesAdapter& adapter,
                                                                       std::string_view token);
// GET /api/v1/new-feedbacks-questions.
std::expected<WBNewFeedbacksQuestionsData, MarketplaceError> fetch_new_feedbacks_questions(
    const WildberriesAdapter& adapter, std::string_view token);

}  // namespace quillon::market
