#pragma once
// Commands driven through the real dispatcher on a migrated vault database (see StoreTest).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app::test {

class CommandTest : public db::test::StoreTest {
 protected:
  webview::Answer invoke(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }
  // The body of a successful answer; a refused one fails the test.
  std::string ok(std::string_view command, std::string_view payload = "{}") {
    const auto answer = invoke(command, payload);
    EXPECT_TRUE(answer.ok) << command << " " << payload << ": " << answer.body;
    return answer.body;
  }
  // The text of a refused answer; a successful one fails the test.
  std::string refused(std::string_view command, std::string_view payload = "{}") {
    const auto answer = invoke(command, payload);
    EXPECT_FALSE(answer.ok) << command << " " << payload << ": " << answer.body;
    return answer.body;
  }
  AppState& state() { return harness_.state(); }
  const webview::AppHandle& app() { return harness_.app(); }
  // The events the commands sent so far, as "name payload".
  std::vector<std::string> events() const {
    std::vector<std::string> found;
    for (const auto& event : harness_.events()) found.push_back(event.name + " " + event.payload);
    return found;
  }

 private:
  std::shared_ptr<AppState> state_with_db() {
    auto state = testing::InvokeHarness::start_state();
    state->db = shared_db();
    return state;
  }

  testing::InvokeHarness harness_{state_with_db()};
};

}  // namespace quillon::app::test
