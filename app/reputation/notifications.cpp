/*
 * Turns one review row into a filled notification, or into nothing when its rating calls for none.
 * It neither touches the database nor reads the clock: the time comes from the caller and the
 * seller from the row. Label, body and link come from small helpers, and the link's is public so
 * that other code can build the same address.
 */
#include "app/reputation/notifications.h"

#include <fmt/format.h>

#include <string>

#include "core/json/json.h"
#include "core/text/truncate.h"
#include "market/http/build_query.h"

namespace quillon::reputation {
namespace {

constexpr std::size_t snippet_chars = 100;

bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string product_label(const WbReviewRow& review) {
  if (filled(review.product_name)) return fmt::format("«{}»", *review.product_name);
  return fmt::format("nm_id {}", review.nm_id);
}

// The buyer's cons, else the text; pros never.
std::string body_of(const WbReviewRow& review) {
  if (filled(review.cons)) return text::truncate_with_ellipsis(*review.cons, snippet_chars);
  if (filled(review.text)) return text::truncate_with_ellipsis(*review.text, snippet_chars);
  // build_review_notification has already turned away ratings other than 1 and 2, so the second
  // text is the one for 2 stars.
  return review.rating == 1 ? "Низкая оценка без текста — проверьте детали" : "Оценка ниже среднего — стоит ответить";
}

}  // namespace

std::string review_details_route(std::string_view review_id) {
  return "/monitoring?tab=reputation&review=" + market::percent_encode(review_id);
}

std::optional<db::NewNotification> build_review_notification(const WbReviewRow& review, std::string_view created_at) {
  if (review.rating != 1 && review.rating != 2) return std::nullopt;
  db::NewNotification notification;
  notification.type = review.rating == 1 ? "review_1star" : "review_2star";
  notification.severity = review.rating == 1 ? "critical" : "warning";
  notification.source_table = "wb_reviews";
  notification.source_id = review.id;
  notification.title = fmt::format("Новый {}★ отзыв на {}", review.rating, product_label(review));
  notification.body = body_of(review);
  notification.action_url = review_details_route(review.id);
  // Doubled braces are fmt's way to print single ones. The last placeholder has no quotes around
  // it because json_string_literal supplies them and escapes the id; a raw id containing a quote
  // would break the JSON.
  notification.metadata_json = fmt::format(R"({{"rating":{},"nm_id":{},"review_id":{}}})", review.rating, review.nm_id,
                                           json::json_string_literal(review.id));
  notification.created_at = std::string{created_at};
  notification.seller_id = review.seller_id;
  return notification;
}

}  // namespace quillon::reputation
