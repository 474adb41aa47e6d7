#pragma once
// The background sender of queued answers: one pass at start-up, then one every 60 seconds for the
// life of the process. A pass of a seller with automatic sending on posts the due pending entries,
// longest waiting first, at most 20, one after another, while today's count of automatic posts (per
// UTC day) stays under the daily cap, and records every outcome: the entry, the review, the audit
// log, the template's use count, the daily count and a notification.
//
// No review is answered twice by the queue: each entry is claimed ("sending", stamped with this
// process's sender_run_id) by one statement before its post, so an entry cancelled or answered by hand
// meanwhile is skipped without a request; the post is repeated only where the marketplace surely did
// not take it; and an entry that another process left "sending" may have been delivered, so
// settle_interrupted_sends makes it "unconfirmed" instead of posting it again or calling it failed.
// The outcome of a post is stored with retries; when that still fails the entry stays "sending"
// under this process, is never taken again and is settled by the next start. Passes never overlap,
// and only the sender claims. The `Database` lock is never held across a post or a wait.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "app/state/app_state.h"
#include "core/time/instant.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/runtime/task.h"
#include "platform/webview/state_registry.h"

namespace quillon::responses {

inline constexpr std::size_t answers_per_pass = 20;
inline constexpr std::int32_t catch_up_cap = 200;

// Tries of a post's outcome write, and the pauses between them.
inline constexpr std::size_t outcome_write_tries = 4;

inline constexpr std::string_view interrupted_send_error =
    "Отправка прервана: неизвестно, получил ли маркетплейс ответ. Проверьте отзыв и при необходимости ответьте "
    "вручную.";

// What one pass did; the loop drops it.
struct SenderTickReport {
  std::vector<std::string> errors;  // in the order they happened
  std::uint64_t taken = 0;          // entries taken from the ready list
  std::uint64_t sent = 0;
  std::uint64_t failed = 0;
  bool cap_reached = false;
};

// The post of one answer (review id, text): post_feedback_answer with a client and token.
using AnswerPoster =
    std::function<std::expected<void, market::MarketplaceError>(std::string_view review_id, std::string_view text)>;

// The mark of this process on the entries it claims: one random id per process.
const std::string& sender_run_id();

// Settles the seller's entries that an ended process left "sending" (only the review's, when given):
// each becomes "unconfirmed" with interrupted_send_error, with an "unconfirmed" audit row and a warning
// notification, whatever the settings say. Run at start-up and before a manual answer; entries that
// this process is posting stay as they are. A failed read or write is answered; the others are kept
// going.
std::expected<void, std::string> settle_interrupted_sends(db::Database& database, std::int64_t seller_id,
                                                          std::optional<std::string_view> review_id = std::nullopt);

// The sender's clock, started once by the set-up hook on a thread of its own: at every tick it hands
// one pass to the runtime through `spawner` and waits for it, so that passes never overlap. A pass
// finds AppState and runs run_loop_pass. Between passes nothing of the sender runs on the runtime
// and nothing holds the state, so that the shell's end shuts the runtime down cleanly and drops the
// state with the vault lock; a pass the stopped runtime refuses ends the loop.
void response_sender_loop(std::weak_ptr<const webview::StateRegistry> states, runtime::Spawner spawner);

// Where a pass finds the token: first_wildberries_token for the loop.
using SenderTokenLookup = std::function<std::expected<std::optional<std::string>, std::string>()>;

// One pass of the loop for seller 1 over the state's database, with a fresh client: the token
// first; without one (or without a readable profile) nothing is read or written and no request is
// made. Then the settings: only with automatic sending on does the pass count itself among the
// cabinet's writers (app/state/cabinet_write_guard.h), before it writes anything, and while a step
// rewrites the cabinet's rows it does nothing. With sending off it writes nothing and refuses no
// wipe, rebuild or restore.
void run_loop_pass(app::AppState& state, const SenderTokenLookup& token_lookup);

// Runs `pass` at once and then every 60 seconds of the active clock while `go_on` says so; a tick
// missed while a pass ran follows at once, as many as were missed.
void run_every_minute(const std::function<void()>& pass, const std::function<bool()>& go_on);

SenderTickReport run_sender_tick(db::Database& database, const market::WildberriesAdapter& client,
                                 std::string_view token, std::int64_t seller_id);
// The same pass over any poster.
SenderTickReport run_sender_pass(db::Database& database, const AnswerPoster& post, std::int64_t seller_id);

// The day's cap: 200 while catch-up runs (without a start for good, else for 604800 seconds from an
// RFC 3339 start), else `daily_auto_send_cap`; an unreadable start counts as no catch-up.
std::int32_t effective_daily_cap(const ResponseSettingsRow& settings, time::UtcInstant now);

// The outcome of one post. Each step runs whatever the ones before did; failures of the entry, the
// review and the audit go to the report, the others are dropped. The entry's status is written up to
// outcome_write_tries times, with growing pauses between. A failure touches neither the review, nor
// the use count, nor the daily count.
void mark_answer_sent(db::Database& database, const ResponseQueueRow& entry, std::string_view now,
                      std::int64_t seller_id, std::string_view today, SenderTickReport& report);
void mark_answer_failed(db::Database& database, const ResponseQueueRow& entry, std::string_view error,
                        std::string_view now, std::int64_t seller_id, SenderTickReport& report);

}  // namespace quillon::responses
