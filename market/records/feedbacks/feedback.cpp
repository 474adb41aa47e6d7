/*
 * Ties a buyer review to its JSON keys and writes lists of reviews for the raw store. Reading
 * happens inside a feedbacks page, whose list applies this table to each review; writing uses the
 * same table, so both agree on keys and order. The answer, product details, video and photos are
 * nested records with their own types.
 */
#include "market/records/feedbacks/feedback.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

const json::RecordTable& WBFeedback::json_table() {
  using namespace json::fields;
  // Each field's place matters as well as its key: the array ["r1", "good"] sets id and text, and
  // the other 27 fields keep their defaults or none. A field inserted in the middle would shift
  // every later value of that form. The marks also decide what survives a rewrite: photoLinks sent
  // as [] is written as [], while an absent one becomes null.
  static const json::RecordTable table{"WBFeedback", may_stop_early, {
      field<&WBFeedback::id>("id", defaulted),
      field<&WBFeedback::text>("text", defaulted),
      field<&WBFeedback::pros>("pros", defaulted),
      field<&WBFeedback::cons>("cons", defaulted),
      field<&WBFeedback::productValuation>("productValuation", defaulted),
      field<&WBFeedback::createdDate>("createdDate", defaulted),
      field<&WBFeedback::answer>("answer", optional),
      field<&WBFeedback::state>("state", defaulted),
      field<&WBFeedback::productDetails>("productDetails", defaulted),
      field<&WBFeedback::video>("video", optional),
      field<&WBFeedback::wasViewed>("wasViewed", defaulted),
      field<&WBFeedback::photoLinks>("photoLinks", optional),
      field<&WBFeedback::userName>("userName", defaulted),
      field<&WBFeedback::matchingSize>("matchingSize", defaulted),
      field<&WBFeedback::isAbleSupplierFeedbackValuation>("isAbleSupplierFeedbackValuation", defaulted),
      field<&WBFeedback::supplierFeedbackValuation>("supplierFeedbackValuation", defaulted),
      field<&WBFeedback::isAbleSupplierProductValuation>("isAbleSupplierProductValuation", defaulted),
      field<&WBFeedback::supplierProductValuation>("supplierProductValuation", defaulted),
      field<&WBFeedback::isAbleReturnProductOrders>("isAbleReturnProductOrders", defaulted),
      field<&WBFeedback::returnProductOrdersDate>("returnProductOrdersDate", optional),
      field<&WBFeedback::bables>("bables", optional),
      field<&WBFeedback::orderStatus>("orderStatus", defaulted),
      field<&WBFeedback::lastOrderShkId>("lastOrderShkId", defaulted),
      field<&WBFeedback::lastOrderCreatedAt>("lastOrderCreatedAt", optional),
      field<&WBFeedback::color>("color", optional),
      field<&WBFeedback::subjectId>("subjectId", defaulted),
      field<&WBFeedback::subjectName>("subjectName", optional),
      field<&WBFeedback::parentFeedbackId>("parentFeedbackId", optional),
      field<&WBFeedback::childFeedbackId>("childFeedbackId", optional),
  }};
  return table;
}

std::string write_wb_feedbacks(const std::vector<WBFeedback>& feedbacks) { return write_record_text(feedbacks); }

}  // namespace quillon::market
