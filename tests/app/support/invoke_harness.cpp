/*
 * Turns a command name and a payload into a call, hands it to the dispatcher and collects what
 * comes back in a `CallRecord`. The start methods share `start_with` and return the record at
 * once; the invoke methods add `answer_of`, which reads the record into the answer the page would
 * see. Asynchronous work passes through the spawner chosen in the constructor, so with the manual
 * runner its reply appears in the record only after the held tasks run.
 */
#include "tests/app/support/invoke_harness.h"

#include <gtest/gtest.h>

#include "app/dispatch/invoke_handler.h"
#include "app/state/start_status.h"

namespace quillon::app::testing {

std::size_t CallRecord::reply_count() const {
  std::lock_guard lock(mutex_);
  return replies_.size();
}

std::optional<webview::Answer> CallRecord::answer() const {
  std::lock_guard lock(mutex_);
  if (replies_.empty()) return std::nullopt;
  return replies_.front();
}

void CallRecord::record(webview::Answer answer) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(answer));
}

InvokeHarness::InvokeHarness(std::shared_ptr<AppState> state, TaskRunner runner) : state_(std::move(state)) {
  auto states = std::make_shared<webview::StateRegistry>();
  if (state_) {
    EXPECT_TRUE(states->manage(state_).has_value());
  }
  app_.events = sink_;
  app_.states = std::move(states);
  if (runner == TaskRunner::immediate) {
    app_.spawner = [](runtime::Task task) { task(); };
  } else {
    // The lambda shares the deque rather than pointing at the harness, so copies of the spawner
    // held elsewhere stay valid.
    app_.spawner = [held = held_](runtime::Task task) { held->push_back(std::move(task)); };
  }
  app_.blocking_spawner = app_.spawner;
}

std::shared_ptr<AppState> InvokeHarness::start_state() {
  auto state = std::make_shared<AppState>();
  state->app_status.replace(start_status(false, std::nullopt, std::nullopt));
  return state;
}

// The reply callback shares ownership of the record, so a reply that comes after this returns
// still has a place to land. A payload that failed to parse starts no call and leaves only the
// refusal.
template <class StartCall>
std::shared_ptr<const CallRecord> InvokeHarness::start_with(std::string_view command,
                                                           std::expected<webview::Payload, std::string> payload,
                                                           StartCall&& start_call) {
  auto record = std::make_shared<CallRecord>();
  if (!payload) {
    record->refusal_ = std::move(payload.error());
    return record;
  }
  webview::Reply reply([record](webview::Answer answer) { record->record(std::move(answer)); });
  record->claimed_ = start_call(webview::Call{std::string(command), std::move(*payload), std::move(reply), app_});
  return record;
}

std::shared_ptr<const CallRecord> InvokeHarness::start(std::string_view command, std::string_view payload_json) {
  return start_with(command, webview::Payload::from_json(std::string(payload_json)), invoke_handler);
}

std::shared_ptr<const CallRecord> InvokeHarness::start_bytes(std::string_view command, std::string bytes) {
  return start_with(command, webview::Payload::from_bytes(std::move(bytes)), invoke_handler);
}

std::shared_ptr<const CallRecord> InvokeHarness::start_entry(const CommandEntry& entry, std::string_view payload_json) {
  return start_with(entry.name, webview::Payload::from_json(std::string(payload_json)), [&](webview::Call call) {
    start_command(entry, std::move(call));
    return true;
  });
}

webview::Answer InvokeHarness::answer_of(std::string_view command, const CallRecord& record) {
  // Refusal is checked first, since a refused payload also leaves `claimed` false and would
  // otherwise read as command not found. With the manual runner a call that waits on a held task
  // has no reply yet and fails the count below.
  if (record.refusal()) return {false, *record.refusal()};
  if (!record.claimed()) {
    EXPECT_EQ(record.reply_count(), 0u) << "an unclaimed call was answered: " << command;
    return {false, webview::command_not_found(command)};
  }
  EXPECT_EQ(record.reply_count(), 1u) << "replies to " << command;
  return record.answer().value_or(webview::Answer{false, "<no reply>"});
}

webview::Answer InvokeHarness::invoke(std::string_view command, std::string_view payload_json) {
  return answer_of(command, *start(command, payload_json));
}

webview::Answer InvokeHarness::invoke_bytes(std::string_view command, std::string bytes) {
  return answer_of(command, *start_bytes(command, std::move(bytes)));
}

webview::Answer InvokeHarness::invoke_entry(const CommandEntry& entry, std::string_view payload_json) {
  return answer_of(entry.name, *start_entry(entry, payload_json));
}

void InvokeHarness::run_held_tasks() {
  while (!held_->empty()) run_next_held_task();
}

void InvokeHarness::run_next_held_task() {
  if (held_->empty()) return;
  // Moved out and removed before it runs, because the task may push new tasks onto the same deque.
  runtime::Task task = std::move(held_->front());
  held_->pop_front();
  task();
}

}  // namespace quillon::app::testing
