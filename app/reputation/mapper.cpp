/*
 * Builds one table row from one API record, field by field, without input, output or kept state.
 * Small helpers hold the rules for what becomes NULL, and the two mapping functions set each
 * column beside its source. missing_key has to be asked first: the mappings do not check the id or
 * the creation time and would build a row without them.
 */
#include "app/reputation/mapper.h"

#include <utility>
#include <vector>

#include "app/reputation/texts.h"
#include "core/json/json.h"
#include "core/time/rfc3339.h"

namespace quillon::reputation {
namespace {

// Only a text of length zero becomes NULL; one made of blanks is kept as it came.
std::optional<std::string> unless_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The integer type is deduced and kept, so a wide id is not narrowed on its way to the row. Only 0
// becomes NULL; a negative value passes through.
template <class Integer>
std::optional<Integer> unless_zero(Integer value) {
  if (value == 0) return std::nullopt;
  return value;
}

// A list as compact JSON text; NULL when absent or empty (or, should writing fail, NULL too).
template <class T>
std::optional<std::string> list_json(const std::optional<std::vector<T>>& list) {
  // Absent and empty lists are stored alike, so this function never writes "[]" to a column.
  if (!list || list->empty()) return std::nullopt;
  auto written = json::write(*list);
  if (!written) return std::nullopt;
  return std::move(*written);
}

std::optional<std::string> video_link(const market::WBFeedbackVideo& video) {
  // A uri that is present wins even when its text is empty; the extra fields are searched only
  // when it is absent.
  if (video.uri) return video.uri;
  const auto link = video.extra.find("link");
  if (link == video.extra.end()) return std::nullopt;
  // An extra field can hold JSON of another type, so a "link" that is not a text gives NULL.
  if (const auto* text = link->second.get_if<std::string>()) return *text;
  return std::nullopt;
}

// Keeps an absent stamp as NULL, since the spelling function takes a text and has no form for
// "none".
std::optional<std::string> stored_spelling(const std::optional<std::string>& stamp) {
  if (!stamp) return std::nullopt;
  return time::stored_rfc3339_spelling(*stamp);
}

// What a record without its id or creation time lacks to be stored.
template <class Record>
std::optional<std::string_view> missing(const Record& record, std::string_view without_id,
                                        std::string_view without_day) {
  // The id is checked first, so a record that lacks both is reported once, as one without an id.
  if (record.id.empty()) return without_id;
  if (record.createdDate.empty()) return without_day;
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> missing_key(const market::WBFeedback& feedback) {
  return missing(feedback, texts::reviews_without_id, texts::reviews_without_day);
}

std::optional<std::string_view> missing_key(const market::WBQuestion& question) {
  return missing(question, texts::questions_without_id, texts::questions_without_day);
}

WbReviewRow map_feedback_to_review(const market::WBFeedback& feedback, const std::string& synced_at,
                                   std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  // answer and video may be absent, so each use below tests them first; productDetails is read
  // without a test.
  const auto& answer = feedback.answer;
  const auto& product = feedback.productDetails;
  const auto& video = feedback.video;
  // Designated initializers must follow the order in which WbReviewRow declares its members, so a
  // new column goes in at the matching place. The rating is copied even when it is 0, unlike the
  // ids and supplier valuations passed through unless_zero. raw_ref_sha is the function's own copy
  // and can be moved; synced_at belongs to the caller and is copied.
  return WbReviewRow{
      .id = feedback.id,
      .nm_id = product.nmId,
      .rating = feedback.productValuation,
      .text = unless_empty(feedback.text),
      .pros = unless_empty(feedback.pros),
      .cons = unless_empty(feedback.cons),
      .user_name = unless_empty(feedback.userName),
      .created_date = time::stored_rfc3339_spelling(feedback.createdDate),
      .answer_text = answer ? unless_empty(answer->text) : std::nullopt,
      .answer_state = answer ? std::optional(answer->state) : unless_empty(feedback.state),
      .answer_create_date = answer ? stored_spelling(answer->createDate) : std::nullopt,
      .photo_links_json = list_json(feedback.photoLinks),
      .video_link = video ? video_link(*video) : std::nullopt,
      .video_preview = video ? video->previewImage : std::nullopt,
      .matching_size = unless_empty(feedback.matchingSize),
      .order_status = unless_empty(feedback.orderStatus),
      .was_viewed = feedback.wasViewed,
      .bables_json = list_json(feedback.bables),
      .product_name = product.productName,
      .supplier_article = product.supplierArticle,
      .brand_name = product.brandName,
      .size = product.size,
      .subject_id = unless_zero(feedback.subjectId),
      .subject_name = feedback.subjectName,
      .color = feedback.color,
      .last_order_shk_id = unless_zero(feedback.lastOrderShkId),
      .last_order_created_at = stored_spelling(feedback.lastOrderCreatedAt),
      .parent_feedback_id = feedback.parentFeedbackId,
      .child_feedback_id = feedback.childFeedbackId,
      .supplier_feedback_valuation = unless_zero(feedback.supplierFeedbackValuation),
      .supplier_product_valuation = unless_zero(feedback.supplierProductValuation),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = synced_at,
  };
}

WbQuestionRow map_question_row(const market::WBQuestion& question, const std::string& synced_at,
                               std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  const auto& answer = question.answer;
  const auto& product = question.productDetails;
  // The state is the question's own even when there is an answer, whereas a review's state gives
  // way to its answer's. The member order matters here as well.
  return WbQuestionRow{
      .id = question.id,
      .nm_id = product.nmId,
      .text = unless_empty(question.text),
      .state = unless_empty(question.state),
      .answer_text = answer ? std::optional(answer->text) : std::nullopt,
      .answer_create_date = answer ? stored_spelling(answer->createDate) : std::nullopt,
      .created_date = time::stored_rfc3339_spelling(question.createdDate),
      .was_viewed = question.wasViewed,
      .is_warned = question.isWarned,
      .product_name = product.productName,
      .supplier_article = product.supplierArticle,
      .brand_name = product.brandName,
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = synced_at,
  };
}

}  // namespace quillon::reputation
