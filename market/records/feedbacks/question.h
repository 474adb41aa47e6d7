#pragma once
// The feedbacks API's question and the sub-records that questions and reviews share: the seller's
// answer, the product, a review photo, and the payload of the new-feedbacks-and-questions check.
// Each reads from an object or from the array of its values in declaration order (an array may stop
// anywhere); no key is required, unlisted keys are skipped, and a key given twice holds its last value.
// The writers give compact JSON with every key in declaration order and a none as null; the raw
// store keys pages by these bytes, so one list always gives the same text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::market {

// The seller's answer. Its time key is `createDate`, not `createdDate` as in the question.
struct WBFeedbackAnswer {
  std::string text;
  std::string state;
  std::optional<std::string> createDate;
  bool editable = false;

  static const json::RecordTable& json_table();
};

// The product a question or review is about; no key is required.
struct WBFeedbackProductDetails {
  std::int64_t imtId = 0;
  std::int64_t nmId = 0;
  std::optional<std::string> productName;
  std::optional<std::string> supplierArticle;
  std::optional<std::string> supplierName;
  std::optional<std::string> brandName;
  std::optional<std::string> size;

  static const json::RecordTable& json_table();
};

struct WBFeedbackPhoto {
  std::string fullSize;
  std::string miniSize;

  static const json::RecordTable& json_table();
};

struct WBQuestion {
  std::string id;
  std::string text;
  std::string createdDate;  // as sent, not parsed
  std::string state;
  std::optional<WBFeedbackAnswer> answer;
  WBFeedbackProductDetails productDetails;
  bool wasViewed = false;
  bool isWarned = false;

  static constexpr std::string_view list_key = "id";
  static const json::RecordTable& json_table();
};

// Read only: the answer of GET /api/v1/new-feedbacks-questions.
struct WBNewFeedbacksQuestionsData {
  bool hasNewQuestions = false;
  bool hasNewFeedbacks = false;

  static const json::RecordTable& json_table();
};

// A page of questions as the raw store keeps it: "[" the objects "]".
std::string write_wb_questions(const std::vector<WBQuestion>& questions);

}  // namespace quillon::market
