/*
 * Maps the question and the records around it to and from JSON through one static table per
 * record, and writes a page of questions as text. A question reaches its answer and product
 * through its members, so their tables shape the nested part of that text too. Each table is built
 * on its first use and then shared by reference until the program ends.
 */
#include "market/records/feedbacks/question.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

// The key here is createDate, while the question has createdDate. With the wrong spelling the
// member would stay none and no error would tell, since unlisted keys are skipped.
const json::RecordTable& WBFeedbackAnswer::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBFeedbackAnswer", may_stop_early, {
      field<&WBFeedbackAnswer::text>("text", defaulted),
      field<&WBFeedbackAnswer::state>("state", defaulted),
      field<&WBFeedbackAnswer::createDate>("createDate", optional),
      field<&WBFeedbackAnswer::editable>("editable", defaulted),
  }};
  return table;
}

const json::RecordTable& WBFeedbackProductDetails::json_table() {
  using namespace json::fields;
  // The two ids fall back to 0, so a missing id cannot be told from a sent 0, whereas an absent
  // name or size stays none.
  static const json::RecordTable table{"WBFeedbackProductDetails", may_stop_early, {
      field<&WBFeedbackProductDetails::imtId>("imtId", defaulted),
      field<&WBFeedbackProductDetails::nmId>("nmId", defaulted),
      field<&WBFeedbackProductDetails::productName>("productName", optional),
      field<&WBFeedbackProductDetails::supplierArticle>("supplierArticle", optional),
      field<&WBFeedbackProductDetails::supplierName>("supplierName", optional),
      field<&WBFeedbackProductDetails::brandName>("brandName", optional),
      field<&WBFeedbackProductDetails::size>("size", optional),
  }};
  return table;
}

const json::RecordTable& WBFeedbackPhoto::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBFeedbackPhoto", {
      field<&WBFeedbackPhoto::fullSize>("fullSize", defaulted),
      field<&WBFeedbackPhoto::miniSize>("miniSize", defaulted),
  }};
  return table;
}

const json::RecordTable& WBQuestion::json_table() {
  using namespace json::fields;
  // Only answer can be none here; the other members keep their initial values when their keys are
  // missing.
  static const json::RecordTable table{"WBQuestion", may_stop_early, {
      field<&WBQuestion::id>("id", defaulted),
      field<&WBQuestion::text>("text", defaulted),
      field<&WBQuestion::createdDate>("createdDate", defaulted),
      field<&WBQuestion::state>("state", defaulted),
      field<&WBQuestion::answer>("answer", optional),
      field<&WBQuestion::productDetails>("productDetails", defaulted),
      field<&WBQuestion::wasViewed>("wasViewed", defaulted),
      field<&WBQuestion::isWarned>("isWarned", defaulted),
  }};
  return table;
}

const json::RecordTable& WBNewFeedbacksQuestionsData::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBNewFeedbacksQuestionsData", {
      field<&WBNewFeedbacksQuestionsData::hasNewQuestions>("hasNewQuestions", defaulted),
      field<&WBNewFeedbacksQuestionsData::hasNewFeedbacks>("hasNewFeedbacks", defaulted),
  }};
  return table;
}

// The order of entries in the tables fixes these bytes, so moving one gives the same questions a
// different store key.
std::string write_wb_questions(const std::vector<WBQuestion>& questions) { return write_record_text(questions); }

}  // namespace quillon::market
