#pragma once
// The merchant's answer to one review, posted at once (an asynchronous command). The text must hold
// 2 to 5000 characters as given, nothing trimmed. Before its post the review's pending queue entry is
// cancelled by one conditional change, the same kind of claim the sender takes, so that only one of
// them answers the review. A failed post that the marketplace surely did not take (the client's own
// test, market::surely_not_taken) gives that entry back (pending again, if still cancelled); any
// other failed post may have been delivered, so the entry stays cancelled and the verdict says so.
// An entry that the sender is posting, or claimed between the look-up and the cancel, stops the
// command before anything is sent; one that an ended process left "sending" is settled first and
// stops nothing. A queue that cannot be read stops the command too. Once the post was tried the
// command succeeds and reports the marketplace's verdict; a manual answer counts against no limit,
// touches no template and raises no notification. Refused, before anything is read or sent, while
// the cabinet wipe works (app/state/cabinet_write_guard.h).

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "app/responses/answer_sender.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::responses {

inline constexpr std::string_view answer_in_flight_error =
    "Автоответ на этот отзыв уже отправляется — дождитесь результата.";

// Follows the marketplace error's text when the post may have been delivered.
inline constexpr std::string_view answer_may_be_delivered_note =
    "ответ мог дойти до маркетплейса — проверьте отзыв, прежде чем отвечать снова";

struct SendAnswerResult {
  bool sent = false;
  std::string review_id;
  std::string answer_text;
  std::optional<std::string> error;  // the marketplace error's display text when not sent

  bool operator==(const SendAnswerResult&) const = default;
  static const json::RecordTable& json_table();
};

// The command body: checks the text, counts itself a cabinet writer, reads the token, builds a
// client, then answer_review.
std::expected<SendAnswerResult, std::string> send_review_answer(std::string review_id, std::string answer_text,
                                                                app::AppState& state);

// The steps after the client is there: the queue entry set aside, the post, its record.
// `after_lookup` runs between the look-up of the review's entry and its cancel (a test's pause).
std::expected<SendAnswerResult, std::string> answer_review(db::Database& database, const AnswerPoster& post,
                                                           std::string_view review_id, std::string_view answer_text,
                                                           const std::function<void()>& after_lookup = {});

}  // namespace quillon::responses
