#pragma once
// The review and question lists of the feedbacks host (GET /api/v1/feedbacks, /api/v1/questions)
// in pages, as the marketplace gives them: the slice [skip, skip + take) of the answer's
// `data.feedbacks` or `data.questions`. A length first makes the list that many records long by
// repeating its records with numbered ids ("<id>-1", "<id>-2", …), so that a test can ask for
// thousands of records from one small fixture. Beyond the published ceilings (reviews: take ≤ 5000
// and skip ≤ 199 990; questions: take + skip ≤ 10 000) the marketplace refuses with 400 and its
// published body (feedbacks/400.json).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fakes/fake_wb/answer_check.h"

namespace quillon::fakes {

// `path` after the role; `query` raw. A page without `take` or `skip` is refused too.
std::optional<Refusal> refuse_feedback_page(std::string_view path, std::string_view query);

// The page of `body` (an envelope) that `query` asks for; fails with a text when `body` holds no list.
std::expected<std::string, std::string> feedback_page(std::string_view body, std::string_view query,
                                                      std::optional<std::uint64_t> length);

}  // namespace quillon::fakes
