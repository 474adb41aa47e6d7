#pragma once
// Review and question rows for the reputation store, aggregate and command tests: the columns a test
// does not name keep small fixed values.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/reputation/store/reputation_rows.h"

namespace quillon::reputation::test {

inline WbReviewRow review(std::string id, std::string created_date, std::int32_t rating = 5,
                          std::optional<std::string> answer_state = std::nullopt, std::int64_t seller_id = 1) {
  WbReviewRow row;
  row.id = std::move(id);
  row.nm_id = 100;
  row.rating = rating;
  row.created_date = std::move(created_date);
  row.answer_state = std::move(answer_state);
  row.seller_id = seller_id;
  row.synced_at = "2025-03-01T09:15:42+00:00";
  return row;
}

inline WbQuestionRow question(std::string id, std::string created_date,
                              std::optional<std::string> answer_text = std::nullopt) {
  WbQuestionRow row;
  row.id = std::move(id);
  row.nm_id = 100;
  row.created_date = std::move(created_date);
  row.answer_text = std::move(answer_text);
  row.synced_at = "2025-03-01T09:15:42+00:00";
  return row;
}

}  // namespace quillon::reputation::test
