#pragma once
// The generated seller's reviews and questions, as the reputation synchronisation stores them:
// reviews of items sold (a product's share of them follows its sales) some days after the sale, most
// rated 5, a third answered, some with photos or a video; questions about the products, a third
// answered. Answered or not, each is stored as the marketplace lists it.

#include <cstddef>
#include <expected>
#include <vector>

#include "app/reputation/store/reputation_rows.h"
#include "bench/support/seller_fill.h"
#include "core/sqlite/error.h"

namespace quillon::bench {

// The reviews left unanswered, newest first: the answer queue and the alerts take theirs.
using UnansweredReviews = std::vector<reputation::WbReviewRow>;

std::expected<UnansweredReviews, sqlite::Error> write_reviews(SellerFill& fill);
std::expected<void, sqlite::Error> write_questions(SellerFill& fill);

}  // namespace quillon::bench
