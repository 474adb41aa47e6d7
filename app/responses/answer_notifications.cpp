/*
 * Builds the notifications about automatic answers to reviews: sent, failed, unconfirmed, and the
 * daily limit reached. The three about a single answer start from entry_notification, which fills
 * what they share, and then add their own type, severity, texts and metadata. The daily limit
 * concerns no single queue entry, so its builder fills every field itself. Nothing is stored here;
 * the caller gets the finished value and supplies the time.
 */
#include "app/responses/answer_notifications.h"

#include <fmt/format.h>

#include "app/reputation/notifications.h"
#include "core/json/json.h"
#include "core/text/truncate.h"

namespace quillon::responses {
namespace {

// Leaves type, severity, title, body and metadata unset, so each caller has to fill them in.
db::NewNotification entry_notification(const ResponseQueueRow& entry, std::string_view now) {
  db::NewNotification notification;
  notification.source_table = "response_queue";
  // The source is the queue entry while the link below opens the review, so two entries for one
  // review remain distinct sources.
  notification.source_id = std::to_string(entry.id);
  notification.action_url = reputation::review_details_route(entry.review_id);
  notification.created_at = std::string(now);
  notification.seller_id = entry.seller_id;
  return notification;
}

}  // namespace

db::NewNotification build_answer_sent_notification(const ResponseQueueRow& entry, std::string_view now) {
  db::NewNotification notification = entry_notification(entry, now);
  notification.type = "response_sent";
  notification.severity = "info";
  // Identifiers and texts are shortened for display only; the metadata below carries the whole
  // review id.
  notification.title = fmt::format("Ответ на отзыв {} отправлен", text::truncate_with_ellipsis(entry.review_id, 16));
  notification.body = fmt::format("Auto-send успешно отправил ответ покупателю: «{}»",
                                  text::truncate_with_ellipsis(entry.rendered_text, 100));
  // The placeholder for the review id has no quotes around it because json_string_literal supplies
  // them along with the escaping. Entry 7 for review abc gives {"queue_id":7,"review_id":"abc"}.
  notification.metadata_json =
      fmt::format(R"({{"queue_id":{},"review_id":{}}})", entry.id, json::json_string_literal(entry.review_id));
  return notification;
}

db::NewNotification build_answer_failed_notification(const ResponseQueueRow& entry, std::string_view error,
                                                     std::string_view now) {
  db::NewNotification notification = entry_notification(entry, now);
  notification.type = "response_failed";
  notification.severity = "critical";
  notification.title = "Не удалось отправить ответ на отзыв " + text::truncate_with_ellipsis(entry.review_id, 16);
  // The error is cut to 200 here to keep the body readable, and goes into the metadata uncut.
  notification.body = fmt::format("Auto-send упал на review {}: {} — seller должен ответить вручную через Drill-down.",
                                  text::truncate_with_ellipsis(entry.review_id, 24),
                                  text::truncate_with_ellipsis(error, 200));
  notification.metadata_json =
      fmt::format(R"({{"queue_id":{},"review_id":{},"error":{}}})", entry.id,
                  json::json_string_literal(entry.review_id), json::json_string_literal(error));
  return notification;
}

// Stands between the other two outcomes: whether the answer arrived is unknown, so the text claims
// neither and asks the seller to check the review before answering by hand. There is no error
// parameter, as there is no error to report.
db::NewNotification build_answer_unconfirmed_notification(const ResponseQueueRow& entry, std::string_view now) {
  db::NewNotification notification = entry_notification(entry, now);
  notification.type = "response_unconfirmed";
  notification.severity = "warning";
  notification.title = fmt::format("Ответ на отзыв {} не подтверждён", text::truncate_with_ellipsis(entry.review_id, 16));
  notification.body = fmt::format(
      "Auto-send отправлял ответ на review {}, но итог отправки не сохранился: неизвестно, получил ли маркетплейс "
      "ответ. Проверьте отзыв, прежде чем отвечать вручную.",
      text::truncate_with_ellipsis(entry.review_id, 24));
  notification.metadata_json =
      fmt::format(R"({{"queue_id":{},"review_id":{}}})", entry.id, json::json_string_literal(entry.review_id));
  return notification;
}

db::NewNotification build_daily_cap_notification(std::string_view today, std::int32_t cap, std::int64_t seller_id,
                                                  std::string_view now) {
  db::NewNotification notification;
  notification.type = "daily_cap_reached";
  notification.severity = "warning";
  notification.source_table = "response_settings";
  // Built from the day instead of a row id, so repeated calls for one day carry the same source
  // and a new day gets a new one.
  notification.source_id = fmt::format("daily_cap:{}", today);
  notification.title = fmt::format("Дневной лимит автоответов достигнут ({})", cap);
  notification.body =
      "Все pending записи в очереди будут отправлены завтра. Чтобы ускорить — повысьте лимит в Настройки → Шаблоны "
      "ответов или используйте «⚡ Сейчас» для отдельных записей.";
  notification.action_url = "/settings#responseTemplates";
  // The day is written as a JSON string and the limit as a number, so a limit of 50 ends the
  // object with "cap":50.
  notification.metadata_json = fmt::format(R"({{"date":{},"cap":{}}})", json::json_string_literal(today), cap);
  notification.created_at = std::string(now);
  notification.seller_id = seller_id;
  return notification;
}

}  // namespace quillon::responses
