#pragma once
// Drives commands through the real dispatcher without HTTP: the shell's part (making the Call,
// answering an unclaimed one with "Command <name> not found") is played here, with a recording
// event sink and a task runner that runs asynchronous calls at once or holds them until the test
// runs them.
//
//   InvokeHarness harness;                                  // a state with the start values
//   auto answer = harness.invoke("notifications_list", R"({"unreadOnly":true})");
//   EXPECT_TRUE(answer.ok);  EXPECT_EQ(answer.body, "[]");
//
//   InvokeHarness held(InvokeHarness::start_state(), TaskRunner::manual);
//   auto call = held.start("sync_data");                    // claimed, no reply yet
//   held.run_held_tasks();                                  // now call->answer() is there
//
// A test that needs a database or a vault folder puts them into the state before handing it in:
//   auto state = InvokeHarness::start_state();  state->db = ...;  state->vault_root = ...;

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatch/command.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"
#include "platform/webview/call.h"
#include "tests/app/support/recording_event_sink.h"

namespace quillon::app::testing {

enum class TaskRunner { immediate, manual };

// One call as the harness saw it; replies may arrive later (held tasks).
class CallRecord {
 public:
  bool claimed() const { return claimed_; }
  // The shell's refusal, when the payload was not JSON and no Call could be made.
  const std::optional<std::string>& refusal() const { return refusal_; }
  std::size_t reply_count() const;
  // The first reply, when there is one.
  std::optional<webview::Answer> answer() const;

 private:
  friend class InvokeHarness;
  void record(webview::Answer answer);

  bool claimed_ = false;
  std::optional<std::string> refusal_;
  mutable std::mutex mutex_;
  std::vector<webview::Answer> replies_;
};

class InvokeHarness {
 public:
  // `state` null: no AppState is registered.
  explicit InvokeHarness(std::shared_ptr<AppState> state = start_state(), TaskRunner runner = TaskRunner::immediate);

  // The start values of a vault without a spreadsheet id and without a Wildberries connection;
  // no database, no vault folder.
  static std::shared_ptr<AppState> start_state();

  // Makes the call and hands it to the dispatcher; returns as soon as the dispatcher does.
  std::shared_ptr<const CallRecord> start(std::string_view command, std::string_view payload_json = "{}");
  std::shared_ptr<const CallRecord> start_bytes(std::string_view command, std::string bytes);
  // The same for an entry made by the test, started as the dispatcher starts a found entry.
  std::shared_ptr<const CallRecord> start_entry(const CommandEntry& entry, std::string_view payload_json = "{}");

  // The answer the page would get: the dispatcher's one reply, the shell's "Command <name> not
  // found" for an unclaimed call, or the shell's refusal of a payload that is not JSON. Fails the
  // test when a claimed call has not been answered exactly once by the time the dispatcher returns.
  webview::Answer invoke(std::string_view command, std::string_view payload_json = "{}");
  webview::Answer invoke_bytes(std::string_view command, std::string bytes);
  webview::Answer invoke_entry(const CommandEntry& entry, std::string_view payload_json = "{}");

  // Tasks the manual runner holds; running them also runs the tasks they start.
  std::size_t held_tasks() const { return held_->size(); }
  void run_held_tasks();
  // Runs the first held task only: the tasks it starts stay held behind the others.
  void run_next_held_task();

  AppState& state() { return *state_; }
  std::vector<RecordedEvent> events() const { return sink_->events(); }
  RecordingEventSink& event_sink() { return *sink_; }
  // The handle every call carries; a test may put a folder picker into it.
  webview::AppHandle& app() { return app_; }

 private:
  // Makes the call and starts it through `start_call` (the dispatcher or start_command).
  template <class StartCall>
  std::shared_ptr<const CallRecord> start_with(std::string_view command,
                                               std::expected<webview::Payload, std::string> payload,
                                               StartCall&& start_call);
  webview::Answer answer_of(std::string_view command, const CallRecord& record);

  std::shared_ptr<AppState> state_;
  std::shared_ptr<RecordingEventSink> sink_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<std::deque<runtime::Task>> held_ = std::make_shared<std::deque<runtime::Task>>();
  webview::AppHandle app_;
};

}  // namespace quillon::app::testing
