/*
 * Carries queued answers from pending to a settled outcome. A thread of its own hands one pass per
 * tick to the runtime; the pass checks the token, the settings and the write guard, and SenderPass
 * then goes through the ready list, claiming, posting and recording one entry at a time. The claim
 * has to come before the post, since its run id later tells settle_interrupted_sends which
 * "sending" entries belong to another process. The daily count is kept in the stored settings, so
 * it outlives the pass and the process.
 */
#include "app/responses/answer_sender.h"

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "app/db/notifications.h"
#include "app/responses/store/audit_store.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/review_answers.h"
#include "app/responses/store/settings_store.h"
#include "app/responses/store/templates_store.h"
#include "app/responses/answer_notifications.h"
#include "app/responses/seller_token.h"
#include "app/state/cabinet_write_guard.h"
#include "app/wb_client.h"
#include "platform/runtime/one_shot.h"
#include "platform/system/uuid_v4.h"
#include "core/console.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"
#include "market/wb/feedback_answer.h"

namespace quillon::responses {
namespace {

constexpr std::chrono::seconds tick_interval{60};
// Seven days of 86400 seconds.
constexpr std::chrono::seconds catch_up_span{604800};

// Copies the rule, template and text from the entry as the sender read it. The actor "system" sets
// these rows apart from the "user" rows of the merchant's commands.
ResponseAuditRow outcome_audit(const ResponseQueueRow& entry, std::string_view action, std::int64_t seller_id,
                               std::string_view now) {
  return ResponseAuditRow{
      .id = 0,
      .review_id = entry.review_id,
      .rule_id = entry.rule_id,
      .template_id = entry.template_id,
      .action = std::string(action),
      .final_text = entry.rendered_text,
      .actor = "system",
      .seller_id = seller_id,
      .created_at = std::string(now),
  };
}

// A post's outcome, written again after a pause while the write fails: the post cannot be undone, so
// its record must not be lost to a passing fault.
std::expected<std::int64_t, sqlite::Error> store_outcome(db::Database& database, std::int64_t id,
                                                         std::string_view status,
                                                         std::optional<std::string_view> sent_at,
                                                         std::optional<std::string_view> error) {
  auto stored = update_response_queue_status(database, id, status, sent_at, error);
  // The write above was the first try, so with outcome_write_tries at 4 at most three more follow,
  // and the first success ends the loop.
  for (std::size_t tried = 1; !stored && tried < outcome_write_tries; ++tried) {
    // The shift doubles the pause: tries 1, 2 and 3 wait 1, 2 and 4 seconds, so a write that keeps
    // failing holds the pass for about 7 seconds.
    time::active_clock().pause(std::chrono::seconds{1} * (1 << (tried - 1)));
    stored = update_response_queue_status(database, id, status, sent_at, error);
  }
  return stored;
}

// One entry that an ended process left "sending", settled by this caller alone.
std::expected<void, std::string> settle_interrupted_send(db::Database& database, const ResponseQueueRow& entry,
                                                         std::int64_t seller_id, std::string_view now) {
  // The qualifier reaches the store's function. Without it, lookup would stop at this function of
  // the same name in the unnamed namespace, which takes other parameters.
  auto settled = responses::settle_interrupted_send(database, entry.id, sender_run_id(), interrupted_send_error);
  if (!settled) return std::unexpected("settle_interrupted_send failed: " + settled.error().message);
  // No row changed: the entry was settled elsewhere, and a second audit row and warning must not
  // follow.
  if (*settled == 0) return {};
  (void)insert_response_audit(database, outcome_audit(entry, "unconfirmed", seller_id, now));
  (void)db::insert_notification(database, build_answer_unconfirmed_notification(entry, now));
  return {};
}

// One pass's fixed values: the clock read once, and the pass's report.
class SenderPass {
 public:
  // Both references are kept, not copied, so the database and the poster must outlive the pass.
  SenderPass(db::Database& database, const AnswerPoster& post, std::int64_t seller_id)
      : database_(database), post_(post), seller_id_(seller_id) {}

  // A failed read ends the pass with its error in the report. The report is moved out on every
  // return, so one object serves one run.
  SenderTickReport run() {
    auto settings = read_response_settings(database_, seller_id_);
    if (!settings) return failed("get_response_settings failed: ", settings.error());
    if (!settings->auto_send_enabled) return std::move(report_);
    // The stamp and the day come from the same instant: a pass that runs over midnight UTC still
    // books its posts under the day it began.
    const time::UtcInstant instant = time::active_clock().now().utc;
    now_ = time::format_rfc3339_utc_offset(instant);
    today_ = time::format_day(time::day_of(instant));
    std::int32_t count = settings->daily_count_today;
    // The stored count belongs to the stored date. If that date is yesterday and the count 37,
    // today starts from 0, and the row is reset so that the later reads in the loop agree.
    if (settings->daily_count_date != today_) {
      count = 0;
      if (auto reset = reset_daily_send_count(database_, seller_id_, today_, now_); !reset) {
        report_.errors.push_back("daily counter reset failed: " + reset.error().message);
      }
    }
    cap_ = effective_daily_cap(*settings, instant);
    // Checked before the ready list is read, so a day already at its cap costs no further query. A
    // cap of 0 ends here too.
    if (count >= cap_) {
      reach_cap();
      return std::move(report_);
    }
    auto ready = list_response_queue_ready(database_, seller_id_, now_);
    if (!ready) return failed("list_response_queue_ready failed: ", ready.error());
    // Entries beyond the limit stay pending for later passes: 45 due entries need three, of 20, 20
    // and 5, if the cap allows.
    for (std::size_t i = 0; i < ready->size() && i < answers_per_pass; ++i) {
      // Counted before the cap check and the claim, so the number includes an entry at which the
      // cap stops the pass and one whose claim finds nothing.
      ++report_.taken;
      // The count as stored now, raised by every post of this pass too.
      auto current = read_response_settings(database_, seller_id_);
      // With a cap of 50 and 48 posts stored at the start, two entries are posted and counted, and
      // the third ends the loop unclaimed.
      if ((current ? current->daily_count_today : count) >= cap_) {
        reach_cap();
        break;
      }
      send((*ready)[i]);
    }
    return std::move(report_);
  }

 private:
  SenderTickReport failed(std::string_view step, const sqlite::Error& error) {
    report_.errors.push_back(std::string(step) + error.message);
    return std::move(report_);
  }

  // Happens at most once in a pass, as both callers stop after it. Later passes of the same day
  // insert the notification again under the same source, which the store ignores.
  void reach_cap() {
    report_.cap_reached = true;
    (void)db::insert_notification(database_, build_daily_cap_notification(today_, cap_, seller_id_, now_));
  }

  void send(const ResponseQueueRow& entry) {
    // Marks the entry as this process's before any request is made. A changed row count of 0 means
    // it is no longer ours to post.
    auto claimed = claim_queue_entry(database_, entry.id, sender_run_id());
    // Nothing was posted, so the entry is not marked failed; only the report hears of it.
    if (!claimed) {
      report_.errors.push_back("claim_queue_entry failed: " + claimed.error().message);
      return;
    }
    if (*claimed == 0) return;  // cancelled or answered by hand since the list was read
    // From here the entry is "sending", and one of the two mark functions has to record how the
    // post ended.
    auto posted = post_(entry.review_id, entry.rendered_text);
    if (posted) {
      mark_answer_sent(database_, entry, now_, seller_id_, today_, report_);
    } else {
      mark_answer_failed(database_, entry, market::display_text(posted.error()), now_, seller_id_, report_);
    }
  }

  db::Database& database_;
  const AnswerPoster& post_;
  std::int64_t seller_id_;
  std::string now_;
  std::string today_;
  std::int32_t cap_ = 0;
  SenderTickReport report_;
};

// One tick of the loop: nothing without a state (the next tick tries again).
void sender_tick(const std::weak_ptr<const webview::StateRegistry>& states) {
  // The strong reference lasts for this tick only, so the loop does not keep the state alive
  // between passes.
  const auto registry = states.lock();
  const auto state = registry ? registry->find<app::AppState>() : nullptr;
  if (!state || !state->db) return;
  run_loop_pass(*state, first_wildberries_token);
}

}  // namespace

const std::string& sender_run_id() {
  // Initialized at the first call, once even with several threads. Claims and settling must
  // compare the same value, or this process's own posts would look interrupted.
  static const std::string run = platform::random_uuid_v4(platform::UuidForm::simple);
  return run;
}

std::expected<void, std::string> settle_interrupted_sends(db::Database& database, std::int64_t seller_id,
                                                          std::optional<std::string_view> review_id) {
  auto interrupted = list_interrupted_sends(database, seller_id, sender_run_id(), review_id);
  if (!interrupted) return std::unexpected("list_interrupted_sends failed: " + interrupted.error().message);
  const std::string now = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
  // Starts as success and keeps the first error; later entries are still settled after it.
  std::expected<void, std::string> outcome;
  for (const ResponseQueueRow& entry : *interrupted) {
    if (auto settled = settle_interrupted_send(database, entry, seller_id, now); !settled && outcome) outcome = settled;
  }
  return outcome;
}

void run_loop_pass(app::AppState& state, const SenderTokenLookup& token_lookup) {
  auto token = token_lookup();
  // A failed lookup and a missing token end the pass alike; the next tick looks again.
  if (!token || !*token) return;
  auto settings = read_response_settings(*state.db, 1);
  if (!settings || !settings->auto_send_enabled) return;
  // The pass reads the settings again once counted in: a wipe that went through meanwhile leaves
  // sending off.
  const auto writing = app::CabinetWriteGuard::begin(state);
  // The guard is held until the function returns, so it covers every post and outcome write of the
  // pass.
  if (!writing) return;
  // The pass is short and its posts are paced by the feedbacks category; the process's end waits it out.
  auto client = create_wb_adapter(nullptr);
  if (!client) {
    console::err_line("[response_engine sender] tick error: " + client.error());
    return;
  }
  (void)run_sender_tick(*state.db, *client, **token, 1);
}

void run_every_minute(const std::function<void()>& pass, const std::function<bool()>& go_on) {
  auto& clock = time::active_clock();
  // How far the passes have run past their ticks: at zero or above, the next tick is due already.
  std::chrono::nanoseconds behind{0};
  while (go_on()) {
    const time::MonotonicInstant started = clock.monotonic_now();
    pass();
    // Adds the pass's length less one tick. After a pass of 150 seconds this is 90, so the next
    // starts at once; if that one and the following take 10 seconds each, it falls to 40 and then
    // -10, and a pause of 10 seconds brings the loop back to its ticks.
    behind += clock.monotonic_now() - started - tick_interval;
    if (behind < std::chrono::nanoseconds{0}) {
      clock.pause(-behind);
      // The pause has used up the time in hand; kept, it would shift the following tick as well.
      behind = std::chrono::nanoseconds{0};
    }
  }
}

void response_sender_loop(std::weak_ptr<const webview::StateRegistry> states, runtime::Spawner spawner) {
  bool running = true;
  run_every_minute(
      [&] {
        auto [done, finished] = runtime::one_shot<bool>();
        // Taking `states` by reference works because the loop's thread waits below until the pass
        // has reported or been dropped.
        spawner([&states, done = std::move(done)]() mutable {
          sender_tick(states);
          done.send(true);
        });
        // An empty result means the sending end went away without a value, as when the runtime
        // refuses the pass; the condition below then ends the loop.
        running = finished.receive().has_value();
      },
      [&] { return running && !states.expired(); });
}

SenderTickReport run_sender_tick(db::Database& database, const market::WildberriesAdapter& client,
                                 std::string_view token, std::int64_t seller_id) {
  // Borrows the client and the token, which is enough because the pass is over before this
  // function returns.
  const AnswerPoster post = [&](std::string_view review_id, std::string_view text) {
    return market::post_feedback_answer(client, token, review_id, text);
  };
  return run_sender_pass(database, post, seller_id);
}

SenderTickReport run_sender_pass(db::Database& database, const AnswerPoster& post, std::int64_t seller_id) {
  return SenderPass(database, post, seller_id).run();
}

std::int32_t effective_daily_cap(const ResponseSettingsRow& settings, time::UtcInstant now) {
  if (!settings.catch_up_mode) return settings.daily_auto_send_cap;
  if (!settings.catch_up_started_at) return catch_up_cap;
  const auto started = time::parse_rfc3339(*settings.catch_up_started_at);
  if (!started) return settings.daily_auto_send_cap;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *started);
  // The first 604799 whole seconds give 200, and second 604800 gives the configured cap again. A
  // start that lies in the future makes the elapsed time negative and counts as running.
  return elapsed < catch_up_span ? catch_up_cap : settings.daily_auto_send_cap;
}

void mark_answer_sent(db::Database& database, const ResponseQueueRow& entry, std::string_view now,
                      std::int64_t seller_id, std::string_view today, SenderTickReport& report) {
  // Written first, since this status takes the entry out of "sending"; the steps below follow even
  // if it fails.
  if (auto updated = store_outcome(database, entry.id, "sent", now, std::nullopt); !updated) {
    report.errors.push_back("update_response_queue_status sent failed: " + updated.error().message);
  }
  if (auto answered = mark_review_answered(database, entry.review_id, entry.rendered_text, now); !answered) {
    report.errors.push_back("mark_review_answered failed: " + answered.error().message);
  }
  if (auto audited = insert_response_audit(database, outcome_audit(entry, "sent", seller_id, now)); !audited) {
    report.errors.push_back("insert_response_audit sent failed: " + audited.error().message);
  }
  (void)record_template_use(database, entry.template_id);
  (void)increment_daily_send_count(database, seller_id, today);
  (void)db::insert_notification(database, build_answer_sent_notification(entry, now));
  // Counts the delivered post, even when some of its records could not be written.
  ++report.sent;
}

void mark_answer_failed(db::Database& database, const ResponseQueueRow& entry, std::string_view error,
                        std::string_view now, std::int64_t seller_id, SenderTickReport& report) {
  // No sent time is given, and the error text goes in uncut; only the notification's body shortens
  // it.
  if (auto updated = store_outcome(database, entry.id, "failed", std::nullopt, error); !updated) {
    report.errors.push_back(
        fmt::format("update_response_queue_status failed for entry {}: {}", entry.id, updated.error().message));
  }
  (void)insert_response_audit(database, outcome_audit(entry, "failed", seller_id, now));
  (void)db::insert_notification(database, build_answer_failed_notification(entry, error, now));
  ++report.failed;
}

}  // namespace quillon::responses
