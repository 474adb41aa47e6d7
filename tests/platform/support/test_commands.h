#pragma once
// A stand-in for the command dispatcher, for the shell's tests (in process and in the end-to-end
// test host): a few commands that show how the shell carries calls, replies and events.
//   get_status        sync   a fixed status record
//   test_count        sync   counts its runs; answers the count
//   test_runs         sync   answers how often test_count ran, without counting
//   test_echo         sync   answers its JSON payload, or {"bytes":N} for a bytes payload (with
//                            "arguments" and "at" when it came beside JSON arguments)
//   test_fail         sync   fails with "test failure"
//   test_emit         sync   emits `event` with the JSON text `payload` from its arguments
//   test_slow         async  waits until its gate is released (or a long while), then answers
//                            {"slow":true}; the gate is {"gate":<name>} of its arguments, else "";
//                            with {"bytes":N} it answers a JSON text of N "x" instead
//   test_slow_fail    async  the same, then fails with "slow failure"
//   test_release      sync   releases the gate {"gate":<name>} (else ""): its waiting and later
//                            slow commands finish
//   test_pick_folder  async  the shell's folder picker, titled and started as the first run does

#include "platform/runtime/task.h"
#include "platform/webview/call.h"

#include "core/time/cancel_flag.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <memory>

namespace quillon::testing {

inline constexpr const char* test_status_json =
    R"({"google_connected":false,"wildberries_connected":false,"last_sync":null,"message":"test","is_syncing":false,"wb_seller_name":null,"wb_token_last_validated":null})";

class TestCommands {
 public:
  explicit TestCommands(runtime::Spawner spawner);

  webview::InvokeHandler handler();
  int runs() const { return state_->runs; }
  int slow_answers() const { return state_->slow_answers; }
  // Releases every gate, for good.
  void release();

  struct State {
    std::atomic<int> runs{0};
    std::atomic<int> slow_answers{0};
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<time::CancelFlag>> gates;
    bool all_released = false;

    std::shared_ptr<time::CancelFlag> gate(const std::string& name);
  };

 private:
  runtime::Spawner spawner_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quillon::testing
