/*
 * Reads the answers of the feedbacks API, one envelope wrapped around differing payloads. The
 * envelope's table reaches the payload through the type of its data member, so a payload only has
 * to bring its own table. The templates are defined here, not in the header, and are therefore
 * instantiated below for each payload in use.
 */
#include "market/records/feedbacks/envelope.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

// Each Data gets its own static table, built on first use, though all share the name
// "WBFeedbackEnvelope".
template <class Data>
const json::RecordTable& WBFeedbackEnvelope<Data>::json_table() {
  using namespace json::fields;
  // The defaulted mark on data is what makes {} an envelope with an empty payload and error false.
  // Reading succeeds even when error is true, so callers must look at that flag themselves.
  static const json::RecordTable table{"WBFeedbackEnvelope", may_stop_early, {
      field<&WBFeedbackEnvelope::data>("data", defaulted),
      field<&WBFeedbackEnvelope::error>("error", defaulted),
      field<&WBFeedbackEnvelope::errorText>("errorText", defaulted),
      field<&WBFeedbackEnvelope::additionalErrors>("additionalErrors", optional),
  }};
  return table;
}

const json::RecordTable& WBFeedbacksListData::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBFeedbacksListData", {
      field<&WBFeedbacksListData::countUnanswered>("countUnanswered", defaulted),
      field<&WBFeedbacksListData::countArchive>("countArchive", defaulted),
      field<&WBFeedbacksListData::feedbacks>("feedbacks", defaulted),
  }};
  return table;
}

const json::RecordTable& WBQuestionsListData::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBQuestionsListData", {
      field<&WBQuestionsListData::countUnanswered>("countUnanswered", defaulted),
      field<&WBQuestionsListData::countArchive>("countArchive", defaulted),
      field<&WBQuestionsListData::questions>("questions", defaulted),
  }};
  return table;
}

const json::RecordTable& WBSellerRatingData::json_table() {
  using namespace json::fields;
  // Both values are optional, not defaulted, so a missing rating stays distinct from a rating of
  // 0.
  static const json::RecordTable table{"WBSellerRatingData", may_stop_early, {
      field<&WBSellerRatingData::valuation>("valuation", optional),
      field<&WBSellerRatingData::feedbacksCount>("feedbacksCount", optional),
  }};
  return table;
}

template <class Data>
std::expected<WBFeedbackEnvelope<Data>, json::ReadError> read_wb_feedback_envelope(std::string_view body) {
  return json::read<WBFeedbackEnvelope<Data>>(body, json::Use::answer_text);
}

// A further payload needs a line here, one in the group for the read function below, and an extern
// declaration in the header. Without the instantiations its callers compile but fail to link.
template struct WBFeedbackEnvelope<WBFeedbacksListData>;
template struct WBFeedbackEnvelope<WBQuestionsListData>;
template struct WBFeedbackEnvelope<WBSellerRatingData>;
template struct WBFeedbackEnvelope<WBNewFeedbacksQuestionsData>;

template std::expected<WBFeedbackEnvelope<WBFeedbacksListData>, json::ReadError>
read_wb_feedback_envelope<WBFeedbacksListData>(std::string_view);
template std::expected<WBFeedbackEnvelope<WBQuestionsListData>, json::ReadError>
read_wb_feedback_envelope<WBQuestionsListData>(std::string_view);
template std::expected<WBFeedbackEnvelope<WBSellerRatingData>, json::ReadError>
read_wb_feedback_envelope<WBSellerRatingData>(std::string_view);
template std::expected<WBFeedbackEnvelope<WBNewFeedbacksQuestionsData>, json::ReadError>
read_wb_feedback_envelope<WBNewFeedbacksQuestionsData>(std::string_view);

}  // namespace quillon::market
