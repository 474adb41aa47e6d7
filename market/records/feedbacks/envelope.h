#pragma once
// The envelope of every feedbacks-API answer the program reads, generic over its payload, and the
// three payloads of its own: a page of reviews, a page of questions and the seller's rating (the
// fourth, WBNewFeedbacksQuestionsData, is in question.h). No key is required: an answer without
// `data` holds an empty payload (no reviews, no questions, no rating). The requests
// (market/wb/feedbacks/feedbacks_requests.h) refuse a page whose envelope says `error` is true and
// otherwise use `data` alone. These records are only read.
//
// read_wb_feedback_envelope<Data>(body) reads a whole answer body (text already decoded) straight
// into the records, without a tree. A review or question that does not read is left out of its
// page and noted there; any other fault fails the whole answer with the reader's message and
// " at line L column C". Nesting is bounded at 128 levels, the envelope's object being
// the first; values under unlisted keys are skipped without counting.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"
#include "core/json/value.h"
#include "market/records/feedbacks/feedback.h"
#include "market/records/feedbacks/question.h"

namespace quillon::market {

template <class Data>
struct WBFeedbackEnvelope {
  Data data;
  bool error = false;
  std::string errorText;
  std::optional<json::Value> additionalErrors;  // any value as sent; null is none

  static const json::RecordTable& json_table();
};

struct WBFeedbacksListData {
  std::int64_t countUnanswered = 0;
  std::int64_t countArchive = 0;
  json::RecordList<WBFeedback> feedbacks;

  static const json::RecordTable& json_table();
};

struct WBQuestionsListData {
  std::int64_t countUnanswered = 0;
  std::int64_t countArchive = 0;
  json::RecordList<WBQuestion> questions;

  static const json::RecordTable& json_table();
};

// Both values are none for a token that may not ask for the rating.
struct WBSellerRatingData {
  std::optional<double> valuation;
  std::optional<std::int64_t> feedbacksCount;

  static const json::RecordTable& json_table();
};

// Data: one of the four payloads above.
template <class Data>
std::expected<WBFeedbackEnvelope<Data>, json::ReadError> read_wb_feedback_envelope(std::string_view body);

extern template struct WBFeedbackEnvelope<WBFeedbacksListData>;
extern template struct WBFeedbackEnvelope<WBQuestionsListData>;
extern template struct WBFeedbackEnvelope<WBSellerRatingData>;
extern template struct WBFeedbackEnvelope<WBNewFeedbacksQuestionsData>;

}  // namespace quillon::market
