#pragma once
// One buyer review (feedback) as the feedbacks API lists it, its 29 keys in declaration order.
// No key is required: every key takes its default when absent (empty text, false, 0, a product
// without details) or is none when absent or null; the reputation sync leaves out a review without
// `id` or `createdDate` and counts it. Valuations are 64-bit: the marketplace bounds none. Read
// from an object or from the array of its values (which may stop anywhere); written as one compact
// object with every key, a none as null. Texts such as dates stay as received.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"
#include "market/records/feedback_video.h"
#include "market/records/feedbacks/question.h"

namespace quillon::market {

struct WBFeedback {
  std::string id;
  std::string text;
  std::string pros;
  std::string cons;
  std::int64_t productValuation = 0;
  std::string createdDate;
  std::optional<WBFeedbackAnswer> answer;
  std::string state;
  WBFeedbackProductDetails productDetails;
  std::optional<WBFeedbackVideo> video;
  bool wasViewed = false;
  std::optional<std::vector<WBFeedbackPhoto>> photoLinks;  // an empty list is not none
  std::string userName;
  std::string matchingSize;
  bool isAbleSupplierFeedbackValuation = false;
  std::int64_t supplierFeedbackValuation = 0;
  bool isAbleSupplierProductValuation = false;
  std::int64_t supplierProductValuation = 0;
  bool isAbleReturnProductOrders = false;
  std::optional<std::string> returnProductOrdersDate;
  std::optional<std::vector<std::string>> bables;
  std::string orderStatus;
  std::int64_t lastOrderShkId = 0;
  std::optional<std::string> lastOrderCreatedAt;
  std::optional<std::string> color;
  std::int64_t subjectId = 0;
  std::optional<std::string> subjectName;
  std::optional<std::string> parentFeedbackId;
  std::optional<std::string> childFeedbackId;

  static constexpr std::string_view list_key = "id";
  static const json::RecordTable& json_table();
};

// A page of feedbacks as the raw store keeps it: "[" the objects "]", "[]" for none.
std::string write_wb_feedbacks(const std::vector<WBFeedback>& feedbacks);

}  // namespace quillon::market
