

/*
 * Posts a merchant's answer to one review and records the outcome, while keeping the automatic
 * sender from answering it as well. `send_review_answer` does the checks that can refuse early and
 * binds the client and token into a callable; `answer_review` does the rest through that callable
 * and so needs no `AppState`. The two sides meet in the review's queue entry, which is cancelled
 * before the post. Trouble up to that point comes back as `unexpected`; from the post on, the
 * outcome travels in a `SendAnswerResult`.
 */
#include "app/responses/manual_answer.h"
#include "app/responses/store/audit_store.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/review_answers.h"
#include "app/responses/template_rendering.h"
#include "app/state/cabinet_write_guard.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/json/record.h"
#include "core/text/utf8.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"
#include "market/http/base_adapter.h"
#include "market/wb/feedback_answer.h"
#include <fmt/format.h>
#include "core/text/plural_ru.h"

namespace quillon::responses {

const json::RecordTable& SendAnswerResult::json_table() {
  using namespace json::fields;
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const json::RecordTable table{"SendAnswerResult", {
      field<&SendAnswerResult::sent>("sent"),
      field<&SendAnswerResult::review_id>("review_id"),
      field<&SendAnswerResult::answer_text>("answer_text"),
      field<&SendAnswerResult::error>("error", optional),
  }};
  return table;
}

namespace {

// The settling, the queue look-up and the audit rows use this seller; `mark_review_answered` is
// not given one.
constexpr std::int64_t seller_id = 1;

// Counts characters, not bytes: "Да" takes four bytes in UTF-8 but counts as 2 and passes the
// minimum. The messages spell out 2 and 5000, so they must change together with the two constants.
std::expected<void, std::string> check_length(std::string_view text) {
  const std::size_t chars = text::char_count(text);
  constexpr text::RuNoun characters{"символ", "символа", "символов"};
  if (chars < min_answer_chars) {
    return std::unexpected(fmt::format("Текст слишком короткий: {} (минимум 2)", text::count_ru(chars, characters)));
  }
  if (chars > max_answer_chars) {
    return std::unexpected(fmt::format("Текст слишком длинный: {} (максимум 5000)", text::count_ru(chars, characters)));
  }
  return {};
}

// The insert's result is dropped: the post has been tried by then, and a lost audit row must not
// change the verdict the merchant gets. Rule and template stay empty because neither chose this
// text.
void audit_manual(db::Database& database, std::string_view review_id, std::string_view action,
                  std::string_view answer_text, std::string_view now) {
  (void)insert_response_audit(database, ResponseAuditRow{
                                            .id = 0,
                                            .review_id = std::string(review_id),
                                            .rule_id = std::nullopt,
                                            .template_id = std::nullopt,
                                            .action = std::string(action),
                                            .final_text = std::string(answer_text),
                                            .actor = "user",
                                            .seller_id = seller_id,
                                            .created_at = std::string(now),
                                        });
}

// Takes the review's pending entry out of the sender's way: the id set aside, none when the entry is
// final, or the refusal when the sender holds it or took it since `entry` was read.
std::expected<std::optional<std::int64_t>, std::string> set_aside(db::Database& database,
                                                                  const ResponseQueueRow& entry) {
  if (entry.status == "sending") return std::unexpected(std::string(answer_in_flight_error));
  if (entry.status != "pending") return std::nullopt;
  auto cancelled = cancel_pending_queue_entry(database, entry.id);
  if (!cancelled) return std::unexpected(std::move(cancelled.error().message));
  // The cancel changes only a pending entry. If the sender claims it after the look-up, `entry`
  // still says "pending" but 0 rows change, and the answer is refused before the post.
  if (*cancelled == 0) return std::unexpected(std::string(answer_in_flight_error));
  return entry.id;
}

}  // namespace

std::expected<SendAnswerResult, std::string> answer_review(db::Database& database, const AnswerPoster& post,
                                                           std::string_view review_id, std::string_view answer_text,
                                                           const std::function<void()>& after_lookup) {
  // A failure leaves the entry "sending", and the answer is then refused below.
  (void)settle_interrupted_sends(database, seller_id, review_id);
  // Read after the settling, so that an entry left over from an ended process shows its settled
  // status here.
  auto entry = find_queue_entry_for_review(database, seller_id, review_id);
  if (!entry) return std::unexpected(std::move(entry.error().message));
  if (after_lookup) after_lookup();
  std::optional<std::int64_t> set_aside_id;
  if (*entry) {
    auto taken = set_aside(database, **entry);
    if (!taken) return std::unexpected(std::move(taken.error()));
    set_aside_id = *taken;
  }
  // Read once, so the audit row and the review's answered mark carry the same time.
  const std::string now = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
  SendAnswerResult result{.sent = false, .review_id = std::string(review_id), .answer_text = std::string(answer_text),
                          .error = std::nullopt};
  if (auto posted = post(review_id, answer_text); !posted) {
    audit_manual(database, review_id, "failed", answer_text, now);
    // The sender would answer a review given back to it: only a post that surely did not arrive may
    // leave the review to it, or the buyer could read two answers.
    const bool not_taken = market::surely_not_taken(posted.error());
    // `set_aside_id` is filled only when this call did the cancelling, so an entry that was
    // already cancelled earlier is not revived.
    if (set_aside_id && not_taken) (void)restore_cancelled_queue_entry(database, *set_aside_id);
    result.error = market::display_text(posted.error());
    if (!not_taken) result.error = fmt::format("{}; {}", *result.error, answer_may_be_delivered_note);
    return result;
  }
  (void)mark_review_answered(database, review_id, answer_text, now);
  // The marketplace has accepted the answer by now, so a failed write on this side does not become
  // an error; that would suggest the answer never went out.
  audit_manual(database, review_id, "manual", answer_text, now);
  result.sent = true;
  return result;
}

std::expected<SendAnswerResult, std::string> send_review_answer(std::string review_id, std::string answer_text,
                                                                app::AppState& state) {
  if (auto checked = check_length(answer_text); !checked) return std::unexpected(std::move(checked.error()));
  // Held until the function returns, so it covers the queue changes, the post and its record.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  auto token = app::require_wb_token();
  if (!token) return std::unexpected(std::move(token.error()));
  auto client = create_wb_adapter(state.app_stop.get());
  if (!client) return std::unexpected(std::move(client.error()));
  // Captures the client and token by reference, which holds because `answer_review` finishes
  // before these locals go away.
  const AnswerPoster post = [&](std::string_view id, std::string_view text) {
    return market::post_feedback_answer(*client, *token, id, text);
  };
  return answer_review(*state.db, post, review_id, answer_text);
}

}  // namespace quillon::responses
